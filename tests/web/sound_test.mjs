// The page's sounds in headless Chromium against the native program: while exploring, "Listen"
// and 'p' hand Web Audio the samples the native program saves (the buffer intercepted here), the
// button says what it plays, and nothing is played without a key.
//
// Usage: node --test tests/web/sound_test.mjs, with FOURIER_NATIVE and FOURIER_SITE as for
// tests/web/page_test.mjs.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { chromium } from '../../platform/web/node_modules/playwright-core/index.mjs';
import { serve } from '../../platform/web/serve.mjs';

const kRoot = resolve(import.meta.dirname, '../..');
const kNative = process.env.FOURIER_NATIVE ?? join(kRoot, 'build/core/console/fourier');
const kSite = process.env.FOURIER_SITE ?? join(kRoot, 'build/web/site');
const kWaitMs = 120000;  // generous: the machine may be loaded

function sleep(ms) {
  return new Promise((done) => setTimeout(done, ms));
}

async function until(what, condition) {
  const deadline = Date.now() + kWaitMs;
  while (!(await condition())) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(20);
  }
}

// The 16-bit samples of a WAV file as the native program writes it (44 header bytes).
function WavSamples(bytes) {
  assert.equal(bytes.toString('latin1', 0, 4), 'RIFF');
  assert.equal(bytes.toString('latin1', 36, 40), 'data');
  const samples = [];
  for (let at = 44; at + 1 < bytes.length; at += 2) samples.push(bytes.readInt16LE(at));
  return samples;
}

// Before the page's script: every buffer handed to Web Audio, as 16-bit samples, and every stop.
function InterceptWebAudio() {
  window.handedToWebAudio = [];
  window.soundsStopped = 0;
  const copy = AudioBuffer.prototype.copyToChannel;
  AudioBuffer.prototype.copyToChannel = function (source, channel, ...rest) {
    window.handedToWebAudio.push({
      rate: this.sampleRate, channel, samples: Array.from(source, (value) => Math.round(value * 32768)),
    });
    return copy.call(this, source, channel, ...rest);
  };
  const stop = AudioScheduledSourceNode.prototype.stop;
  AudioScheduledSourceNode.prototype.stop = function (...when) {
    ++window.soundsStopped;
    return stop.apply(this, when);
  };
}

let server;
let address;
let browser;
before(async () => {
  ({ server, address } = await serve(kSite));
  browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
});
after(async () => {
  await browser?.close();
  server?.close();
});

async function OpenPage(query) {
  const context = await browser.newContext({ serviceWorkers: 'block' });
  const page = await context.newPage();
  page.on('close', () => context.close());
  await page.addInitScript(InterceptWebAudio);
  await page.goto(`${address}?${query}`);
  return page;
}

async function WaitForExplored(page, order) {
  await until(`the explored S_${order}`, () => page.evaluate(
    (k) => window.fourierPage.run?.explored?.order === k, order));
}

async function Handed(page, count) {
  await until(`${count} sounds handed to Web Audio`,
    () => page.evaluate((n) => window.handedToWebAudio.length >= n, count));
  return page.evaluate(() => window.handedToWebAudio.at(-1));
}

const kAxe = readFileSync(join(kRoot, 'platform/web/node_modules/axe-core/axe.min.js'), 'utf8');

describe('hearing the orders in the page', () => {
  test('l = 1, n = 7: Listen and p play the native program\'s samples of the order shown, and say which', async () => {
    const directory = mkdtempSync(join(tmpdir(), 'fourier-sound-test-'));
    let native;
    try {
      const run = spawnSync(kNative, ['--explore', '--display=none', `--save-sound=${directory}`],
        { input: '1\n7\n1--', env: { ...process.env, LANG: 'C.UTF-8', LC_ALL: 'C.UTF-8' } });
      assert.equal(run.status, 0, `the native run: ${run.stderr}`);
      native = new Map([6, 5].map((k) =>
        [k, WavSamples(readFileSync(join(directory, `sound-${k}.wav`)))]));
    } finally {
      rmSync(directory, { recursive: true, force: true });
    }
    const page = await OpenPage('explore&l=1&n=7&mode=1');
    try {
      await WaitForExplored(page, 7);
      assert.ok(await page.isVisible('#listen'), 'Listen once the exploring starts');
      assert.equal(await page.textContent('#listen'), 'Слушать S_7, 220 Гц (p)');
      await page.focus('#order');
      await page.keyboard.press('ArrowLeft');
      await WaitForExplored(page, 6);
      assert.match(await page.locator('#listen').ariaSnapshot(), /button "Слушать S_6, 220 Гц \(p\)"/u);
      assert.equal(await page.evaluate(() => window.handedToWebAudio.length), 0,
        'no sound without a key');
      await page.click('#listen');
      const listened = await Handed(page, 1);
      assert.equal(listened.rate, 44100);
      assert.equal(listened.channel, 0);
      assert.equal(listened.samples.length, native.get(6).length);
      assert.deepEqual(listened.samples, native.get(6), 'Listen: the native sound-6.wav');
      // A key while it plays stops it, and acts; p in the terminal plays the order now shown.
      await page.focus('#terminal textarea');
      await page.keyboard.press('-');
      await WaitForExplored(page, 5);
      assert.ok(await page.evaluate(() => window.soundsStopped >= 1), 'the key stopped the sound');
      await page.keyboard.press('p');
      assert.deepEqual((await Handed(page, 2)).samples, native.get(5), 'p: the native sound-5.wav');
      assert.equal(await page.textContent('#listen'), 'Слушать S_5, 220 Гц (p)');
      await page.evaluate(kAxe);
      assert.deepEqual(await page.evaluate(async () => (await window.axe.run(document)).violations
        .map((v) => v.id)), [], 'axe-core with Listen shown');
      await page.keyboard.press('q');
      await until('the end of the run', () => page.evaluate(() => window.fourierPage.run.exitCode !== null));
      assert.equal(await page.isDisabled('#listen'), true, 'Listen rests after the run');
    } finally {
      await page.close();
    }
  });

  test('?tone=440 in English: the label and the samples at that tone', async () => {
    const directory = mkdtempSync(join(tmpdir(), 'fourier-sound-test-'));
    let expected;
    try {
      const run = spawnSync(kNative, ['--explore', '--display=none', '--tone=440',
        `--save-sound=${directory}`], { input: '0.5\n3\n1', env: { ...process.env, LC_ALL: 'C.UTF-8' } });
      assert.equal(run.status, 0, `the native run: ${run.stderr}`);
      expected = WavSamples(readFileSync(join(directory, 'sound-3.wav')));
    } finally {
      rmSync(directory, { recursive: true, force: true });
    }
    const page = await OpenPage('explore&lang=en&tone=440&l=0.5&n=3&mode=1');
    try {
      await WaitForExplored(page, 3);
      assert.equal(await page.textContent('#listen'), 'Listen to S_3, 440 Hz (p)');
      await page.click('#listen');
      assert.deepEqual((await Handed(page, 1)).samples, expected);
    } finally {
      await page.close();
    }
  });
});
