// The web page in headless Chromium against the native program of the same sources: for a table
// of dialogues, the same keys give the same terminal text, exit code and pictures.
//
// Usage: node --test tests/web/page_test.mjs, with FOURIER_NATIVE (the native program, default
// build/core/console/fourier) and FOURIER_SITE (the page's folder, default build/web/site).
//
// The terminal text is compared as a screen shows it. Through a pipe the native program writes
// the plain transcript (the echo of typed keys included, a Backspace as "\b \b"); it is played on
// an 80-column screen (a "\b" moves back, characters overwrite) and its trailing spaces and
// blank lines are dropped. The program clears the screen before the first prompt and before the
// listing's title, so the page's terminal holds the transcript from its last title line on
// (or all of it when there is no listing). The page's side is xterm's whole buffer (scrollback
// and screen), each line without its trailing blanks, the trailing blank lines dropped.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { chromium } from '../../platform/web/node_modules/playwright-core/index.mjs';
import { serve } from '../../platform/web/serve.mjs';

const kRoot = resolve(import.meta.dirname, '../..');
const kNative = process.env.FOURIER_NATIVE ?? join(kRoot, 'build/core/console/fourier');
const kSite = process.env.FOURIER_SITE ?? join(kRoot, 'build/web/site');
const kWaitMs = 120000;  // generous: the machine may be loaded

const kAskL = 'Введите число l.';
const kAskN = 'число от 1 до 100 .';
const kAskMode = 'любую клавишу.';
const kTitles = ['Ряд Фурье: ', 'Fourier series: '];
const kAskLInEnglish = 'Enter the number l.';
const kAskNInEnglish = 'a number from 1 to 100 .';
const kAskModeInEnglish = 'any other key to quit.';

// A dialogue's options go on the native program's command line and into the page's address.
// A step is keys to type, a prompt the screen must end with first ({screen}), a number of
// finished pictures to wait for ({pictures}), a click on the picture ({click}, Enter for the
// native program), or (in the page alone) a pause ({sleepMs}).
const kDialogues = [
  { name: 'l = 1, n = 3, mode 1', steps: [kAskL, '1\r', kAskN, '3\r', kAskMode, '1'] },
  {
    name: 'l = 1, n = 3, mode 2 with Enter and clicks',
    steps: [kAskL, '1\r', kAskN, '3\r', kAskMode, '2', { pictures: 1 }, '\r', { pictures: 2 },
      { click: true }, { pictures: 3 }, { click: true }, { pictures: 4 }, '\r'],
  },
  {
    name: 'signs that print as -0.00 (l = 2.5, n = 12, no graphs)',
    steps: [kAskL, '2.5\r', kAskN, '12\r', kAskMode, 'q'],
    listingHas: '-0.00',
  },
  { name: 'l = 16.38, n = 40, mode 1', steps: [kAskL, '16.38\r', kAskN, '40\r', kAskMode, '1'] },
  { name: 'error 106: an invalid number', steps: [kAskL, '1x\r'], code: 106 },
  { name: 'error 205: an l too large to store', steps: [kAskL, '1e39\r'], code: 205 },
  { name: 'error 207: an l without a grid', steps: [kAskL, '2000000\r'], code: 207 },
  { name: 'Ctrl-C at a prompt', steps: [kAskL, '1\r', kAskN, '\x03'], code: 255 },
  {
    name: 'Ctrl-C in mode 2',
    steps: [kAskL, '1\r', kAskN, '5\r', kAskMode, '2', { pictures: 1 }, '\r', { pictures: 2 },
      '\x03'],
    code: 255,
  },
  { name: 'n = 0, mode 2', steps: [kAskL, '1\r', kAskN, '0\r', kAskMode, '2', { pictures: 1 }, '\r'] },
  { name: 'n > 100 is 100, mode 1', steps: [kAskL, '1\r', kAskN, '150\r', kAskMode, '1'] },
  {
    name: 'line editing: Backspace and Esc',
    steps: [kAskL, '12\x7f\r', kAskN, '3x\x1b2\r', kAskMode, 'q'],
  },
  {
    // The constant term alone takes the page minutes: Ctrl-C must stop it, not wait for it.
    name: 'Ctrl-C during the computation (l = 100000)',
    steps: [kAskL, '100000\r', kAskN, '1\r\x03'],
    code: 255,
  },
  {
    name: 'in English (lang=en), mode 2',
    options: ['--lang=en'],
    steps: [kAskLInEnglish, '1\r', kAskNInEnglish, '3\r', kAskModeInEnglish, '2', { pictures: 1 },
      '\r', { pictures: 2 }, '\r', { pictures: 3 }, '\r', { pictures: 4 }, '\r'],
  },
  { name: 'l = 150, n = 30, mode 1', steps: [kAskL, '150\r', kAskN, '30\r', kAskMode, '1'] },
];

// The default palette, as the saved pictures and the canvas show it.
const kPalette = [
  [0x00, 0x00, 0x00], [0x00, 0x00, 0xAA], [0x00, 0xAA, 0x00], [0x00, 0xAA, 0xAA],
  [0xAA, 0x00, 0x00], [0xAA, 0x00, 0xAA], [0xAA, 0x55, 0x00], [0xAA, 0xAA, 0xAA],
  [0x55, 0x55, 0x55], [0x55, 0x55, 0xFF], [0x55, 0xFF, 0x55], [0x55, 0xFF, 0xFF],
  [0xFF, 0x55, 0x55], [0xFF, 0x55, 0xFF], [0xFF, 0xFF, 0x55], [0xFF, 0xFF, 0xFF],
];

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

// The lines a screen shows of a plain transcript.
function ScreenLines(transcript) {
  const lines = [[]];
  let column = 0;
  for (const character of transcript) {
    const line = lines[lines.length - 1];
    if (character === '\n') {
      lines.push([]);
      column = 0;
    } else if (character === '\b') {
      column = Math.max(0, column - 1);
    } else if (character === '\r') {
      column = 0;
    } else {
      while (line.length < column) line.push(' ');
      line[column++] = character;
    }
  }
  return TrimLines(lines.map((line) => line.join('')));
}

function TrimLines(lines) {
  const trimmed = lines.map((line) => line.replace(/\s+$/u, ''));
  while (trimmed.length > 0 && trimmed[trimmed.length - 1] === '') trimmed.pop();
  return trimmed;
}

// What the terminal shows after the program's last clear of the screen.
function AfterLastClear(lines) {
  const title = lines.findLastIndex((line) => kTitles.some((t) => line.startsWith(t.trimEnd())));
  return title < 0 ? lines : lines.slice(title);
}

function TextEnds(text, prompt) {
  return text.replace(/\s+$/u, '').endsWith(prompt);
}

// The native program through pipes, its pictures saved: transcript, exit code, pictures (each as
// a PNG file's bytes, in the order they were finished).
async function RunNative(dialogue) {
  const directory = mkdtempSync(join(tmpdir(), 'fourier-web-test-'));
  try {
    const child = spawn(kNative, [`--save-pictures=${directory}`, ...(dialogue.options ?? [])], {
      env: { ...process.env, LANG: 'C.UTF-8', LC_ALL: 'C.UTF-8', FOURIER_DISPLAY: 'none' },
      stdio: ['pipe', 'pipe', 'inherit'],
    });
    const output = [];
    child.stdout.on('data', (bytes) => output.push(bytes));
    const exited = new Promise((done) => child.on('exit', (code) => done(code)));
    const text = () => Buffer.concat(output).toString('utf8');
    const pictures = () => readdirSync(directory).filter((name) => name.endsWith('.png'));
    try {
      for (const step of dialogue.steps) {
        if (IsPrompt(step)) {
          await until(`"${step}"`, () => TextEnds(text(), step));
        } else if (typeof step === 'string') {
          child.stdin.write(step);
        } else if (step.pictures) {
          await until(`picture ${step.pictures}`, () => pictures().length >= step.pictures);
        } else if (step.click) {
          child.stdin.write('\r');
        }
      }
      let timer;
      const timeout = new Promise((done) => { timer = setTimeout(() => done('timed out'), kWaitMs); });
      const code = await Promise.race([exited, timeout]);
      clearTimeout(timer);
      const names = pictures().sort((a, b) => PictureOrder(a) - PictureOrder(b));
      return {
        code,
        lines: ScreenLines(text()),
        pictures: names.map((name) => readFileSync(join(directory, name)).toString('base64')),
      };
    } finally {
      child.kill('SIGKILL');
    }
  } finally {
    rmSync(directory, { recursive: true, force: true });
  }
}

function PictureOrder(name) {
  const order = name.match(/^picture-(\d+)\.png$/u);
  return order ? Number(order[1]) : -1;  // picture-all.png alone
}

function IsPrompt(step) {
  return typeof step === 'string' &&
    [kAskL, kAskN, kAskMode, kAskLInEnglish, kAskNInEnglish, kAskModeInEnglish].includes(step);
}

// In the page: every finished picture read back from the canvas as palette indices (one
// hexadecimal digit per pixel, 'x' for a colour outside the palette), and a PNG decoded the same
// way.
function WatchPictures(palette) {
  const index = new Map(palette.map((rgb, i) => [rgb.join(','), i.toString(16)]));
  const indicesOf = (data) => {
    let text = '';
    for (let i = 0; i < data.length; i += 4) {
      text += index.get(`${data[i]},${data[i + 1]},${data[i + 2]}`) ?? 'x';
    }
    return text;
  };
  window.finishedPictures = [];
  window.policyViolations = [];
  document.addEventListener('securitypolicyviolation', (event) => {
    window.policyViolations.push(`${event.effectiveDirective} ${event.blockedURI}`);
  });
  window.addEventListener('fourier-picture', () => {
    const canvas = document.getElementById('picture');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    window.finishedPictures.push(indicesOf(data));
  });
  window.decodePng = async (base64) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d');
    context.drawImage(bitmap, 0, 0);
    return indicesOf(context.getImageData(0, 0, bitmap.width, bitmap.height).data);
  };
}

const kKeyNames = { '\r': 'Enter', '\x03': 'Control+c', '\x7f': 'Backspace', '\x1b': 'Escape' };

async function TypeInPage(page, keys) {
  for (const key of keys) {
    if (kKeyNames[key]) await page.keyboard.press(kKeyNames[key]);
    else await page.keyboard.type(key);
  }
}

async function PageText(page) {
  return page.evaluate(() => {
    const buffer = window.fourierPage.terminal.buffer.active;
    const lines = [];
    for (let i = 0; i < buffer.length; ++i) lines.push(buffer.getLine(i).translateToString(true));
    return lines.join('\n');
  });
}

// Plays the dialogue in the page's current run; returns what the native run returns.
async function RunInPage(page, dialogue) {
  const firstPicture = await page.evaluate(() => window.finishedPictures.length);
  const run = () => page.evaluate(() => window.fourierPage.run.pictures);
  for (const step of dialogue.steps) {
    if (IsPrompt(step)) {
      await until(`"${step}"`, async () => TextEnds(await PageText(page), step));
    } else if (typeof step === 'string') {
      await TypeInPage(page, step);
    } else if (step.pictures) {
      await until(`picture ${step.pictures}`, async () => (await run()) >= step.pictures);
    } else if (step.click) {
      await page.click('#picture');
    } else if (step.sleepMs) {
      await sleep(step.sleepMs);
    }
  }
  await until('the end of the run', () =>
    page.evaluate(() => window.fourierPage.run.exitCode !== null));
  return {
    code: await page.evaluate(() => window.fourierPage.run.exitCode),
    status: await page.textContent('#status'),
    lines: TrimLines((await PageText(page)).split('\n')),
    pictures: await page.evaluate((from) => window.finishedPictures.slice(from), firstPicture),
  };
}

function FirstDifference(expected, actual) {
  for (let i = 0; i < Math.max(expected.length, actual.length); ++i) {
    if (expected[i] !== actual[i]) return i;
  }
  return -1;
}

describe('the page against the native program', () => {
  let browser;
  let server;
  let address;
  const native = new Map();

  before(async () => {
    for (const dialogue of kDialogues) native.set(dialogue.name, await RunNative(dialogue));
    ({ server, address } = await serve(kSite));
    browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
  });
  after(async () => {
    await browser?.close();
    server?.close();
  });

  // A fresh page with its request log; the terminal has the focus once the program asks.
  async function OpenPage(options = []) {
    const page = await browser.newPage();
    const requests = [];
    page.on('request', (request) => requests.push(request.url()));
    await page.addInitScript(WatchPictures, kPalette);
    // '--name=value' as '?name=value', '--name' as '?name'
    const query = options.map((option) => option.replace(/^--/u, '')).join('&');
    await page.goto(query ? `${address}?${query}` : address);
    return { page, requests };
  }

  async function CheckAgainstNative(page, dialogue) {
    const expected = native.get(dialogue.name);
    const shown = await RunInPage(page, dialogue);
    assert.equal(expected.code, dialogue.code ?? 0, 'the native exit code');
    assert.equal(shown.code, expected.code, 'the exit code');
    assert.match(shown.status, new RegExp(`exit code ${expected.code}\\b`), 'the status line');
    if (dialogue.listingHas) assert.ok(expected.lines.some((l) => l.includes(dialogue.listingHas)));
    assert.deepEqual(shown.lines, AfterLastClear(expected.lines), 'the terminal text');
    assert.equal(shown.pictures.length, expected.pictures.length, 'the number of pictures');
    for (let i = 0; i < expected.pictures.length; ++i) {
      const saved = await page.evaluate((png) => window.decodePng(png), expected.pictures[i]);
      assert.equal(saved.length, 640 * 350, 'the saved picture is 640x350');
      const differs = FirstDifference(saved, shown.pictures[i]);
      assert.equal(differs, -1, `picture ${i + 1}: first different pixel at ` +
        `(${differs % 640}, ${Math.floor(differs / 640)})`);
    }
  }

  for (const dialogue of kDialogues) {
    test(dialogue.name, async () => {
      const { page, requests } = await OpenPage(dialogue.options);
      try {
        await CheckAgainstNative(page, dialogue);
        const foreign = requests.filter((url) => !url.startsWith(address) && !url.startsWith('data:'));
        assert.deepEqual(foreign, [], 'requests beyond the page\'s own files');
        assert.deepEqual(await page.evaluate(() => window.policyViolations), [],
          'what the content security policy blocked');
      } finally {
        await page.close();
      }
    });
  }

  // The long work of a fitted picture (l = 2000: four million grid points on the screen) gives
  // the keys their turn too.
  test('Ctrl-C while a fitted picture is drawn', async () => {
    const { page } = await OpenPage(['--fit']);
    try {
      const shown = await RunInPage(page, {
        steps: [kAskL, '2000\r', kAskN, '1\r', kAskMode, '1', { sleepMs: 300 }, '\x03'],
      });
      assert.equal(shown.code, 255);
      assert.equal(shown.pictures.length, 0, 'no picture was finished');
      assert.match(shown.lines.at(-1), /любую клавишу\.$/u, 'the "^C" goes to the picture');
      assert.ok(await page.isVisible('#again'), 'Run again is offered');
    } finally {
      await page.close();
    }
  });

  test('run again, with the button and with Enter, without loading the page again', async () => {
    const { page, requests } = await OpenPage();
    try {
      const named = (name) => kDialogues.find((dialogue) => dialogue.name === name);
      const [first, second] = [named('Ctrl-C in mode 2'), named('l = 1, n = 3, mode 2 with Enter and clicks')];
      assert.ok(first && second, 'the dialogues run again are in the table');
      await CheckAgainstNative(page, first);
      await page.click('#again');
      await CheckAgainstNative(page, second);
      await page.focus('#terminal textarea');
      await page.keyboard.press('Enter');
      await CheckAgainstNative(page, first);
      assert.equal(requests.filter((url) => url.endsWith('index.html') || url === address).length,
        1, 'the page was loaded once');
    } finally {
      await page.close();
    }
  });
});

// Runs that cannot go on, in browsers that grant WebAssembly little memory (V8's own limit, as a
// small device has one): each ends with exit code 134 and its words, offers the next run, and
// the terminal keeps what the run wrote.
describe('a run that cannot go on ends all the same', () => {
  let server;
  let address;

  before(async () => {
    ({ server, address } = await serve(kSite));
  });
  after(() => server?.close());

  async function WithMemoryPages(pages, work) {
    const browser = await chromium.launch({
      executablePath: '/usr/bin/chromium',
      args: ['--no-sandbox', `--js-flags=--wasm-max-mem-pages=${pages}`],
    });
    try {
      const page = await browser.newPage();
      const errors = [];
      page.on('pageerror', (error) => errors.push(String(error)));
      await page.addInitScript(WatchPictures, kPalette);
      await work(page, errors);
    } finally {
      await browser.close();
    }
  }

  async function RunEnded(page) {
    await until('the end of the run', () =>
      page.evaluate(() => window.fourierPage.run.exitCode !== null));
    return { code: await page.evaluate(() => window.fourierPage.run.exitCode),
      status: await page.textContent('#status') };
  }

  // 100 pages (6.4 MB) are fewer than the program starts with: the runtime aborts.
  test('the program cannot start', async () => {
    await WithMemoryPages(100, async (page, errors) => {
      await page.goto(address);
      for (let run = 1; run <= 2; ++run) {
        const { code, status } = await RunEnded(page);
        assert.equal(code, 134, `run ${run}`);
        assert.match(status, /not enough memory.*exit code 134\b/u, `run ${run}`);
        assert.match(await PageText(page), /Aborted\(.*memory/su, 'the runtime\'s report');
        assert.ok(await page.isVisible('#again'));
        await page.click('#again');
      }
      assert.deepEqual(errors, [], 'nothing escaped to the page');
    });
  });

  // 400 pages (25 MB): the fitted picture of l = 1000 keeps two million grid points' rows, more
  // than that; a drawing that needs less memory ends normally.
  test('the memory runs out during a picture', async () => {
    await WithMemoryPages(400, async (page, errors) => {
      await page.goto(`${address}?fit`);
      await RunInPage(page, { steps: [kAskL, '1000\r', kAskN, '0\r', kAskMode, '1'] })
        .catch(() => {});
      const { code, status } = await RunEnded(page);
      const lines = TrimLines((await PageText(page)).split('\n'));
      if (code === 134) {
        assert.match(status, /not enough memory.*exit code 134\b/u);
        assert.equal(lines.at(-1), 'fourier: the run stopped: not enough memory');
        assert.match(lines.at(-2), /любую клавишу\.$/u, 'the dialogue up to the mode key stays');
      } else {
        assert.equal(code, 0, 'drawn in the memory there is');
        assert.equal(await page.evaluate(() => window.fourierPage.run.pictures), 1);
      }
      assert.ok(await page.isVisible('#again'));
      await page.click('#again');
      await until('the next run\'s prompt', async () => TextEnds(await PageText(page), kAskL));
      assert.deepEqual(errors, [], 'nothing escaped to the page');
    });
  });
});
