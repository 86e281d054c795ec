// Lighthouse (its mobile preset: a mid-range phone on a slow 4G network, simulated) on the page's
// folder served from 127.0.0.1, a few times: each run's scores and load metrics, their medians,
// and the last run's report as build/lighthouse/report.report.html and .json.
//
// Usage: node platform/web/lighthouse.mjs SITE [RUNS]   (scripts/lighthouse builds and runs it)
import { execFile } from 'node:child_process';
import { mkdirSync, readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { promisify } from 'node:util';

import { serve } from './serve.mjs';

const kRoot = resolve(import.meta.dirname, '../..');
const kCli = join(import.meta.dirname, 'node_modules/lighthouse/cli/index.js');
const kReports = join(kRoot, 'build/lighthouse');
const kCategories = ['performance', 'accessibility', 'best-practices', 'seo'];
const kMetrics = [
  ['FCP', 'firstContentfulPaint', 'ms'], ['LCP', 'largestContentfulPaint', 'ms'],
  ['TBT', 'totalBlockingTime', 'ms'], ['CLS', 'cumulativeLayoutShift', ''],
  ['SI', 'speedIndex', 'ms'],
];

function Median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function Figure(value, unit) {
  return unit === 'ms' ? `${Math.round(value)} ms` : value.toFixed(3);
}

const [site, runs = '3'] = process.argv.slice(2);
if (!site) {
  console.error('usage: node platform/web/lighthouse.mjs SITE [RUNS]');
  process.exit(2);
}
const { server, address } = await serve(site);
const results = [];
try {
  mkdirSync(kReports, { recursive: true });
  for (let run = 1; run <= Number(runs); ++run) {
    await promisify(execFile)(process.execPath, [kCli, address,
      '--chrome-flags=--headless=new --no-sandbox', '--output=json', '--output=html',
      `--output-path=${join(kReports, 'report')}`, '--quiet',
      `--only-categories=${kCategories.join(',')}`],
    { env: { ...process.env, CHROME_PATH: process.env.CHROME_PATH ?? '/usr/bin/chromium' } });
    const lhr = JSON.parse(readFileSync(join(kReports, 'report.report.json'), 'utf8'));
    const metrics = lhr.audits.metrics.details.items[0];
    const scores = Object.fromEntries(kCategories.map((id) => [id, lhr.categories[id].score]));
    results.push({ scores, metrics });
    console.log(`run ${run}: ${kCategories.map((id) => `${id} ${scores[id]}`).join(', ')}; ` +
      kMetrics.map(([name, key, unit]) => `${name} ${Figure(metrics[key], unit)}`).join(', '));
  }
} finally {
  server.close();
}
console.log(`median of ${results.length}: ` +
  kCategories.map((id) => `${id} ${Median(results.map((r) => r.scores[id]))}`).join(', ') + '; ' +
  kMetrics.map(([name, key, unit]) => `${name} ${Figure(Median(results.map((r) => r.metrics[key])), unit)}`)
    .join(', '));
console.log('the last report: build/lighthouse/report.report.html');
