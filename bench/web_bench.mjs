// The web page's speed in headless Chromium: for l = 1 and l = 16.38 with n = 100, the time from
// the mode key '1' reaching the page to the finished picture, the time from the Enter after n to
// the end of the listing, the time from the finished picture to its caption (the largest value
// found), and the longest the page's event loop waited meanwhile; how soon Ctrl-C ends the
// run in the middle of long work (each function's harmonics among it); and, exploring the orders
// of l = 1, n = 100, the time from the slider's change of one order to the drawn picture.
//
// Usage: node bench/web_bench.mjs [SITE]   (SITE: the page's folder, default build/web/site)
// A benchmark, not a test: it reports figures and checks nothing.
import { join, resolve } from 'node:path';

import { chromium } from '../platform/web/node_modules/playwright-core/index.mjs';
import { serve } from '../platform/web/serve.mjs';

const kRoot = resolve(import.meta.dirname, '..');
const kSite = process.argv[2] ?? join(kRoot, 'build/web/site');
const kCases = [{ l: '1', n: '100' }, { l: '16.38', n: '100' }];
const kRepetitions = 5;
// Long work, and how long after its last key (or its picture) Ctrl-C comes: the constant term of
// l = 100000 (a minute of work), the harmonics of l = 16.38, n = 100, a fitted picture of
// l = 2000, and the largest values of l = 16.38, n = 100 for the picture's caption.
const kBreakCases = [
  { name: 'the constant term, l = 100000', query: '', keys: ['100000\r', '1\r'], afterMs: 1000 },
  { name: 'the harmonics, l = 16.38, n = 100', query: '', keys: ['16.38\r', '100\r'], afterMs: 1000 },
  { name: 'a fitted picture, l = 2000, n = 1', query: '?fit', keys: ['2000\r', '1\r', '1'],
    afterMs: 1000 },
  { name: 'the caption\'s largest values, l = 16.38, n = 100', query: '?l=16.38&n=100&mode=1',
    keys: [], afterPicture: true, afterMs: 20 },
  // The other functions' harmonics take f point by point: the same work breaks.
  ...['sawtooth', 'triangle', 'pulse', 'parabola'].map((name) => ({
    name: `the harmonics of the ${name}, l = 16.38, n = 100`, query: `?function=${name}`,
    keys: ['16.38\r', '100\r'], afterMs: 1000,
  })),
];
const kPrompts = ['Введите число l.', 'от 1 до 100 .', 'любую клавишу.'];

// In the page: types the keys as the terminal delivers them, and resolves when `done` says so,
// with the time it took and the longest gap between two turns of the event loop meanwhile.
function Timed({ keys, waitFor }) {
  return new Promise((resolveTimed) => {
    const run = window.fourierPage.run;
    const terminal = window.fourierPage.terminal;
    const start = performance.now();
    let last = start;
    let longest = 0;
    let finished = false;
    const tick = () => {
      const now = performance.now();
      longest = Math.max(longest, now - last);
      last = now;
      if (!finished) setTimeout(tick, 0);
    };
    const finish = () => {
      finished = true;
      tick();
      resolveTimed({ ms: performance.now() - start, longestStallMs: longest });
    };
    if (waitFor === 'picture') {
      window.addEventListener('fourier-picture', finish, { once: true });
      window.addEventListener('fourier-picture', () => { window.pictureAt = performance.now(); },
        { once: true });
      window.addEventListener('fourier-described', () => {
        window.describedMs = performance.now() - window.pictureAt;
      }, { once: true });
    } else {
      const poll = () => {
        const buffer = terminal.buffer.active;
        const line = buffer.getLine(buffer.baseY + buffer.cursorY - 1);
        if (line && line.translateToString(true).endsWith('любую клавишу. ')) finish();
        else setTimeout(poll, 1);
      };
      setTimeout(poll, 0);
    }
    setTimeout(tick, 0);
    run.type(keys);
  });
}

async function WaitForPrompt(page, prompt) {
  await page.waitForFunction((text) => {
    const buffer = window.fourierPage.terminal.buffer.active;
    const lines = [];
    for (let i = 0; i < buffer.length; ++i) lines.push(buffer.getLine(i).translateToString(true));
    return lines.join('\n').trimEnd().endsWith(text);
  }, prompt, { timeout: 300000, polling: 10 });
}

function Summary(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return `median ${sorted[Math.floor(sorted.length / 2)].toFixed(0)} ms ` +
    `(${sorted[0].toFixed(0)}–${sorted[sorted.length - 1].toFixed(0)})`;
}

// In the page: types Ctrl-C and resolves with the time until the run has ended, and its code.
function TimedBreak() {
  return new Promise((resolveTimed) => {
    const run = window.fourierPage.run;
    const start = performance.now();
    run.type('\x03');
    const poll = () => {
      if (run.exitCode === null) setTimeout(poll, 0);
      else resolveTimed({ ms: performance.now() - start, code: run.exitCode });
    };
    poll();
  });
}

async function MeasureBreaks(browser, address) {
  for (const { name, query, keys, afterMs, afterPicture } of kBreakCases) {
    const times = [];
    let finishedFirst = 0;  // runs whose work ended before Ctrl-C came
    for (let i = 0; i < kRepetitions; ++i) {
      const page = await browser.newPage();
      await page.goto(address + query);
      for (let k = 0; k < keys.length; ++k) {
        await WaitForPrompt(page, kPrompts[k]);
        await page.evaluate((typed) => window.fourierPage.run.type(typed), keys[k]);
      }
      if (afterPicture) {
        await page.waitForFunction(() => window.fourierPage.run.pictures > 0, null,
          { timeout: 300000, polling: 10 });
      }
      await page.waitForTimeout(afterMs);
      const { ms, code } = await page.evaluate(TimedBreak);
      if (code === 255) times.push(ms);
      else ++finishedFirst;
      await page.close();
    }
    const early = finishedFirst > 0 ? ` (${finishedFirst} of ${kRepetitions} runs had finished)` : '';
    if (times.length === 0) console.log(`Ctrl-C during ${name}: the work had always finished`);
    else console.log(`Ctrl-C during ${name}: the run ended ${Summary(times)} later${early}`);
  }
}

// In the page, exploring: moves the slider one order down and resolves with the time until the
// program's picture of that order is on the canvas.
function TimedExploreStep() {
  return new Promise((resolveTimed) => {
    const slider = document.getElementById('order');
    const start = performance.now();
    window.addEventListener('fourier-picture', () => resolveTimed(performance.now() - start),
      { once: true });
    slider.value = Number(slider.value) - 1;
    slider.dispatchEvent(new Event('input'));
  });
}

const kExploreSteps = 30;

async function MeasureExploreSteps(browser, address) {
  const page = await browser.newPage();
  await page.goto(`${address}?explore&l=1&n=100&mode=1`);
  const explored = (k) => page.waitForFunction((order) =>
    window.fourierPage.run.explored?.order === order, k, { timeout: 300000, polling: 10 });
  await explored(100);
  const times = [];
  for (let k = 99; k > 100 - kExploreSteps; --k) {
    times.push(await page.evaluate(TimedExploreStep));
    await explored(k);
  }
  console.log(`exploring l = 1, n = 100: the slider's step to the drawn picture ${Summary(times)}`);
  await page.close();
}

const { server, address } = await serve(kSite);
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
try {
  const page = await browser.newPage();
  await page.goto(address);
  for (const { l, n } of kCases) {
    const listing = [];
    const picture = [];
    const listingStalls = [];
    const pictureStalls = [];
    const described = [];
    for (let i = 0; i < kRepetitions; ++i) {
      await page.evaluate(() => document.getElementById('again').hidden ||
        document.getElementById('again').click());
      await WaitForPrompt(page, 'Введите число l.');
      await page.evaluate((keys) => window.fourierPage.run.type(keys), `${l}\r`);
      await WaitForPrompt(page, 'от 1 до 100 .');
      const listed = await page.evaluate(Timed, { keys: `${n}\r`, waitFor: 'listing' });
      const drawn = await page.evaluate(Timed, { keys: '1', waitFor: 'picture' });
      listing.push(listed.ms);
      picture.push(drawn.ms);
      listingStalls.push(listed.longestStallMs);
      pictureStalls.push(drawn.longestStallMs);
      await page.waitForFunction(() => window.fourierPage.run.exitCode !== null);
      described.push(await page.evaluate(() => window.describedMs));
    }
    console.log(`l = ${l}, n = ${n}:\n  mode key to picture ${Summary(picture)}, ` +
      `longest wait of the page's events ${Summary(pictureStalls)}\n` +
      `  n's Enter to the listed series ${Summary(listing)}, ` +
      `longest wait of the page's events ${Summary(listingStalls)}\n` +
      `  picture to its caption ${Summary(described)}`);
  }
  await MeasureExploreSteps(browser, address);
  await MeasureBreaks(browser, address);
} finally {
  await browser.close();
  server.close();
}
