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
import { spawn, spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { cpSync, existsSync, mkdtempSync, readdirSync, readFileSync, renameSync, rmSync, writeFileSync }
  from 'node:fs';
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
// native program), or (in the page alone) a pause ({sleepMs}), text put in as a phone's keyboard
// does ({insert}) or a tap on a touch key ({tap}).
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
  {
    name: 'error 106: an invalid number', steps: [kAskL, '1x\r'], code: 106,
    statusHas: /106: число не прочитано — пишите его с точкой, например 1\.5/u,
  },
  {
    name: 'error 106 in English: a decimal comma', options: ['--lang=en'],
    steps: [kAskLInEnglish, '1,5\r'], code: 106,
    statusHas: /106: not a number the program can read — use a point, as in 1\.5/u,
  },
  {
    name: 'error 205: an l too large to store', steps: [kAskL, '1e39\r'], code: 205,
    statusHas: /205: слишком большой интервал/u,
  },
  {
    name: 'error 207: an l without a grid', steps: [kAskL, '2000000\r'], code: 207,
    statusHas: /207: слишком большой интервал/u,
  },
  {
    name: 'Ctrl-C at a prompt', steps: [kAskL, '1\r', kAskN, '\x03'], code: 255,
    statusHas: /255: прервано клавишами Ctrl-C/u,
  },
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

const cdpSessions = new WeakMap();
async function CdpOf(page) {
  if (!cdpSessions.has(page)) cdpSessions.set(page, await page.context().newCDPSession(page));
  return cdpSessions.get(page);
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
    } else if (step.insert) {  // as a phone's keyboard types: text into the focused field
      await (await CdpOf(page)).send('Input.insertText', { text: step.insert });
    } else if (step.tap) {  // one of the page's touch keys
      await page.tap(`.keys button[data-key="${step.tap}"]`);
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

// How the status line names the exit code, in the page's language (Russian unless lang=en).
function ExitCodeWords(code, options = []) {
  return options.includes('--lang=en') ? new RegExp(`exit code ${code}\\b`, 'u')
    : new RegExp(`кодом выхода ${code}\\b`, 'u');
}

function FirstDifference(expected, actual) {
  for (let i = 0; i < Math.max(expected.length, actual.length); ++i) {
    if (expected[i] !== actual[i]) return i;
  }
  return -1;
}

// One browser for the tests below, the page served from 127.0.0.1, the native runs of the
// table made first.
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

// A fresh page in a context of its own (contextOptions: a viewport, touch; no service worker
// unless asked for), with its request log; the terminal has the focus once the program asks.
// The context goes with the page.
async function OpenPage(options = [], contextOptions = {}) {
  const context = await browser.newContext({ serviceWorkers: 'block', ...contextOptions });
  const page = await context.newPage();
  page.on('close', () => context.close());
  const requests = [];
  page.on('request', (request) => requests.push(request.url()));
  await page.addInitScript(WatchPictures, kPalette);
  // '--name=value' as '?name=value', '--name' as '?name'
  const query = options.map((option) => option.replace(/^--/u, '')).join('&');
  await page.goto(query ? `${address}?${query}` : address);
  return { page, requests, context };
}

// Plays the dialogue in the page and compares what it shows with the native run of the same
// name: exit code, status line, terminal text, pictures.
async function CheckAgainstNative(page, dialogue) {
  const expected = native.get(dialogue.name);
  const shown = await RunInPage(page, dialogue);
  assert.equal(expected.code, dialogue.code ?? 0, 'the native exit code');
  assert.equal(shown.code, expected.code, 'the exit code');
  assert.match(shown.status, ExitCodeWords(expected.code, dialogue.options), 'the status line');
  if (dialogue.statusHas) assert.match(shown.status, dialogue.statusHas, 'the status\'s words');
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

describe('the page against the native program', () => {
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

  // The harmonics of l = 100000 take the page minutes: Ctrl-C, typed while they are computed (the
  // step's constant term is found at once), must stop them, not wait for them. The native program
  // reads a pipe's keys ahead and stops before the listing, so this one is the page's alone.
  test('Ctrl-C during the computation (l = 100000)', async () => {
    const { page } = await OpenPage();
    try {
      const shown = await RunInPage(page, {
        steps: [kAskL, '100000\r', kAskN, '100\r', { sleepMs: 500 }, '\x03'],
      });
      assert.equal(shown.code, 255);
      assert.equal(shown.lines.at(-1), '^C');
      assert.ok(await page.isVisible('#again'), 'Run again is offered');
    } finally {
      await page.close();
    }
  });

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
        assert.match(status, /кодом выхода 134: не хватило памяти/u, `run ${run}`);
        // The terminal shows what it was given once it has parsed it, which may come after the end.
        await until('the runtime\'s report', async () => /Aborted\(.*memory/su.test(await PageText(page)));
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
        assert.match(status, /кодом выхода 134: не хватило памяти/u);
        assert.equal(lines.at(-1), 'fourier: выполнение прервано: not enough memory');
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

// The native program with --export=- (and the options) for those answers: its exit code and
// the CSV it writes after the transcript, from its header on ('' where it writes none).
function NativeExport(answers, options = []) {
  const run = spawnSync(kNative, ['--export=-', ...options], {
    input: answers,
    env: { ...process.env, LANG: 'C.UTF-8', LC_ALL: 'C.UTF-8', FOURIER_DISPLAY: 'none' },
  });
  const output = run.stdout.toString('utf8');
  const header = output.indexOf('k,a,b,');
  return { code: run.status, csv: header < 0 ? '' : output.slice(header) };
}

// The native program's export of the series for those answers: per order k, the largest S_k
// inside (0, l) as the CSV has it.
function NativeLargestValues(answers) {
  const run = NativeExport(answers);
  assert.equal(run.code, 0, 'the native export');
  const lines = run.csv.split('\n');
  const header = lines.findIndex((line) => line.startsWith('k,a,b,'));
  const column = lines[header].split(',').indexOf('max_s_inside');
  return lines.slice(header + 1).filter(Boolean).map((line) => line.split(',')[column]);
}

// The console's text as screen readers find it: the lines of its log.
async function TerminalForScreenReaders(page) {
  return page.locator('#transcript').ariaSnapshot();
}

async function PictureName(page) {
  return page.locator('#picture').ariaSnapshot();
}

async function WaitForDescription(page, order) {
  await until(`the description of S_${order}`, () => page.evaluate((k) => {
    const description = window.fourierPage.run.description;
    return description?.complete && description.to === k;
  }, order));
  return page.evaluate(() => window.fourierPage.run.description);
}

// Where the element is in the window, and how wide the page is.
async function Geometry(page, selector) {
  return page.evaluate((what) => {
    const box = document.querySelector(what).getBoundingClientRect();
    const view = window.visualViewport;
    return {
      top: box.top, bottom: box.bottom, left: box.left, right: box.right,
      viewTop: view.offsetTop, viewHeight: view.height, viewWidth: view.width,
      scrollWidth: document.documentElement.scrollWidth,
    };
  }, selector);
}

function AssertInView(geometry, what) {
  assert.ok(geometry.top >= geometry.viewTop - 0.5 && geometry.left >= -0.5 &&
    geometry.bottom <= geometry.viewTop + geometry.viewHeight + 0.5 &&
    geometry.right <= geometry.viewWidth + 0.5, `${what} in view: ${JSON.stringify(geometry)}`);
}

// The layout shifts seen since the page began to load (those right after input left out).
function LayoutShifts() {
  return new Promise((done) => {
    new PerformanceObserver((list) => {
      done(list.getEntries().filter((entry) => !entry.hadRecentInput)
        .reduce((sum, entry) => sum + entry.value, 0));
    }).observe({ type: 'layout-shift', buffered: true });
    setTimeout(() => done(0), 200);  // no entry at all
  });
}

const kAxe = readFileSync(join(kRoot, 'platform/web/node_modules/axe-core/axe.min.js'), 'utf8');

// axe-core's violations on the page as it is now (rule, then the elements).
async function AxeViolations(page) {
  await page.evaluate(kAxe);
  return page.evaluate(async () => {
    const result = await window.axe.run(document);
    return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  });
}

const kPhone = { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true, deviceScaleFactor: 3 };

describe('the page for a class', () => {
  test('the teacher\'s link: l, n and mode typed at the prompts as a student types them', async () => {
    for (const [link, name, code] of [[['--l=1', '--n=3', '--mode=1'], 'l = 1, n = 3, mode 1', 0],
      [['--l=1x'], 'error 106: an invalid number', 106], [['--l=1', '--n=150', '--mode=q'], null]]) {
      const { page } = await OpenPage(link);
      try {
        if (name) {
          await CheckAgainstNative(page, { name, steps: [], code });
        } else {  // mode q ends the run: the listing of n = 100, nothing drawn
          const shown = await RunInPage(page, { steps: [] });
          assert.equal(shown.code, 0);
          assert.ok(shown.lines.some((line) => line.includes('100pi*x/l')), 'n = 150 listed as 100');
          assert.equal(shown.pictures.length, 0);
        }
      } finally {
        await page.close();
      }
    }
  });

  test('?export=- shows the native program\'s CSV under the terminal, saved as fourier.csv', async () => {
    const cases = [
      [['--export=-', '--l=1', '--n=3', '--mode=1'], '1\n3\n1', {}, 'l = 1, n = 3, mode 1'],
      [['--export=-', '--lang=en', '--l=16.38', '--n=100', '--mode=q'], '16.38\n100\nq', kPhone],
    ];
    for (const [link, answers, contextOptions, dialogue] of cases) {
      const expected = NativeExport(answers, link.filter((option) => !/^--(l|n|mode|export)=/u.test(option)));
      assert.equal(expected.code, 0, `${link}: the native run`);
      assert.match(expected.csv, /^k,a,b,a_integral,b_integral,max_s_inside,/u, `${link}: the native CSV`);
      const { page } = await OpenPage(link, contextOptions);
      try {
        if (dialogue) {  // the terminal shows the dialogue alone, as without the export
          await CheckAgainstNative(page, { name: dialogue, steps: [] });
        } else {
          assert.equal((await RunInPage(page, { steps: [] })).code, 0);
        }
        assert.ok(await page.isVisible('#table-text'), `${link}: the table is shown`);
        assert.equal(await page.textContent('#table-text'), expected.csv, `${link}: the shown CSV`);
        const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-table')]);
        assert.equal(download.suggestedFilename(), 'fourier.csv');
        const saved = readFileSync(await download.path());
        assert.ok(saved.equals(Buffer.from(expected.csv, 'utf8')), `${link}: the saved bytes`);
        const table = await Geometry(page, '#table-text');
        assert.ok(table.top >= (await Geometry(page, '#terminal')).bottom, 'below the terminal');
        const width = contextOptions.viewport?.width;
        if (width) {
          assert.ok(table.scrollWidth <= width, `no sideways scroll at ${width} px`);
          assert.ok(await page.$eval('#table-text', (box) => box.scrollWidth > box.clientWidth),
            'the long rows scroll inside the table\'s box');
        }
        assert.deepEqual(await page.evaluate(() => window.policyViolations), [],
          'what the content security policy blocked');
      } finally {
        await page.close();
      }
    }
  });

  test('?export=-: no table after a run that does not end well, none left from the run before', async () => {
    const tableShown = async (page) => page.isVisible('#table-text');
    const { page } = await OpenPage(['--export=-']);
    try {
      const listed = await RunInPage(page, { steps: [kAskL, '1\r', kAskN, '3\r', kAskMode, 'q'] });
      assert.equal(listed.code, 0);
      assert.equal(await page.textContent('#table-text'), NativeExport('1\n3\nq').csv);
      const cases = [
        ['error 106 before the listing', [kAskL, '1x\r'], '1x\n', 106],
        ['Ctrl-C in mode 2, after the listing', [kAskL, '1\r', kAskN, '5\r', kAskMode, '2', { pictures: 1 },
          '\r', { pictures: 2 }, '\x03'], '1\n5\n2\r\x03', 255],
      ];
      for (const [name, steps, answers, code] of cases) {
        await page.click('#again');
        await until(`${name}: the first prompt`, async () => TextEnds(await PageText(page), kAskL));
        assert.equal(await tableShown(page), false, `${name}: the last run's table is gone`);
        assert.equal((await RunInPage(page, { steps })).code, code, name);
        assert.equal(await tableShown(page), false, `${name}: no table`);
        assert.deepEqual(NativeExport(answers), { code, csv: '' }, `${name}: the native program writes none`);
      }
    } finally {
      await page.close();
    }
  });

  test('an export to a file and saved pictures are refused: the page writes no files', async () => {
    for (const option of ['--export=numbers.csv', '--export=numbers.json', '--save-pictures=pictures']) {
      const { page } = await OpenPage([option, '--l=1', '--n=3', '--mode=1']);
      try {
        const shown = await RunInPage(page, { steps: [] });
        assert.equal(shown.code, 2, option);
        assert.match(shown.status, /кодом выхода 2: параметры адреса не поняты/u, option);
        assert.match(shown.lines.join('\n'),
          /fourier: the page writes no files \(export=- shows the table in the page;/u, option);
        assert.equal(shown.pictures.length, 0, `${option}: no dialogue`);
        assert.equal(await page.isVisible('#table-text'), false, `${option}: no table`);
      } finally {
        await page.close();
      }
    }
  });

  test('each picture\'s text alternative names the orders, the interval and the native program\'s largest value', async () => {
    const oneByOne = NativeLargestValues('1\n3\nq');
    const { page } = await OpenPage(['--l=1', '--n=3', '--mode=2']);
    try {
      for (let k = 0; k <= 3; ++k) {
        const description = await WaitForDescription(page, k);
        assert.equal(description.largest, Number(oneByOne[k]), `S_${k}'s largest value`);
        const value = Number(oneByOne[k]).toFixed(3);
        assert.match(await PictureName(page), new RegExp(`img "Ступенчатая функция f и S_${k} на ` +
          `\\(−1, 1\\); наибольшее значение S_${k} внутри \\(0, 1\\): ${value.replace('.', '\\.')}\\."`, 'u'));
        assert.match(await page.textContent('#status'), new RegExp(`На рисунке S_${k}, рисунок ${k + 1} из 4\\.`, 'u'),
          'the order on screen and how many there are');
        await page.focus('#terminal textarea');
        await page.keyboard.press('Enter');
      }
    } finally {
      await page.close();
    }
    const allAtOnce = NativeLargestValues('16.38\n12\nq');
    const english = await OpenPage(['--lang=en', '--l=16.38', '--n=12', '--mode=1']);
    try {
      const description = await WaitForDescription(english.page, 12);
      assert.equal(description.largest, Number(allAtOnce[12]));
      assert.match(await PictureName(english.page), new RegExp('img "The step function f and S_0 … S_12 ' +
        `on \\(−16\\.38, 16\\.38\\); S_12 reaches ${Number(allAtOnce[12]).toFixed(3).replace('.', '\\.')} ` +
        'inside \\(0, 16\\.38\\)\\."', 'u'));
      assert.match(await english.page.textContent('#status'), /exit code 0\b/u);
    } finally {
      await english.page.close();
    }
  });

  test('the language of the page follows the dialogue\'s, its own controls too', async () => {
    const cases = [
      [[], 'ru', 'Ряд Фурье ступенчатой функции', 'Запустить снова', 'Ввод в терминал', kAskL],
      [['--lang=en'], 'en', 'The Fourier series of a step function', 'Run again', 'Terminal input', kAskLInEnglish],
    ];
    for (const [options, lang, heading, again, input, prompt] of cases) {
      const { page } = await OpenPage(options);
      try {
        await until(prompt, async () => TextEnds(await PageText(page), prompt));
        assert.equal(await page.getAttribute('html', 'lang'), lang);
        assert.equal(await page.textContent('h1'), heading);
        assert.equal(await page.title(), heading);
        assert.equal(await page.textContent('#again'), again);
        assert.equal(await page.getAttribute('#terminal textarea', 'aria-label'), input);
        assert.ok((await page.textContent('header p')).length > 20, 'a one-line instruction');
      } finally {
        await page.close();
      }
    }
  });

  test('the console\'s text reaches screen readers: the prompts and the listing', async () => {
    const { page } = await OpenPage();
    try {
      await until('the first prompt', async () => (await TerminalForScreenReaders(page)).includes(kAskL));
      await TypeInPage(page, '1\r');
      await until('the second prompt', async () => (await TerminalForScreenReaders(page)).includes(kAskN));
      await TypeInPage(page, '3');
      await TypeInPage(page, '\rq');
      await until('the end of the run', () => page.evaluate(() => window.fourierPage.run.exitCode !== null));
      await until('the mode question', async () => (await TerminalForScreenReaders(page)).includes(kAskMode));
      // a line each, each line once: the prompt, answered, is not added again
      const lines = await page.$$eval('#transcript p', (paragraphs) => paragraphs.map((p) => p.textContent));
      assert.equal(await page.getAttribute('#transcript', 'role'), 'log');
      assert.deepEqual(lines.slice(0, 5), ['Задайте интервал (-l,l). Введите число l.', '1',
        'Введите количество приближений функции рядами Фурье, число от 1 до 100 .', '3', 'Ряд Фурье:']);
      assert.ok(lines.some((line) => /-0\.00\* cos\(1pi\*x\/l\) +1\.27\* sin\(1pi\*x\/l\)$/u.test(line)),
        'the listing');
      assert.equal(lines.filter((line) => line.includes(kAskN)).length, 1, 'the prompt once');
    } finally {
      await page.close();
    }
  });

  test('Tab and Shift-Tab leave the terminal for the picture and the link, with the focus seen', async () => {
    const { page } = await OpenPage();
    try {
      await until(kAskL, async () => TextEnds(await PageText(page), kAskL));
      const focused = () => page.evaluate(() => {
        const element = document.activeElement;
        return { id: element.id || element.className, outline: getComputedStyle(element).outlineStyle,
          terminalOutline: getComputedStyle(document.getElementById('terminal')).outlineStyle };
      });
      assert.equal((await focused()).id, 'xterm-helper-textarea');
      assert.equal((await focused()).terminalOutline, 'solid', 'the terminal shows its focus');
      await page.keyboard.press('Tab');
      assert.deepEqual(await focused(), { id: 'picture', outline: 'solid', terminalOutline: 'none' });
      // "Save the picture" comes once there is a picture: before, the link's button is next.
      await page.keyboard.press('Tab');
      assert.deepEqual(await focused(), { id: 'copy-link', outline: 'solid', terminalOutline: 'none' });
      await page.keyboard.press('Shift+Tab');
      await page.keyboard.press('Shift+Tab');
      assert.equal((await focused()).id, 'xterm-helper-textarea');
      assert.ok(TextEnds(await PageText(page), kAskL), 'the program got no Tab');
      await TypeInPage(page, '1\r\x03');  // the run ends: Run again comes next after the terminal
      await until('the end of the run', () => page.evaluate(() => window.fourierPage.run.exitCode !== null));
      await page.focus('#terminal textarea');
      await page.keyboard.press('Tab');
      assert.equal((await focused()).id, 'again');
    } finally {
      await page.close();
    }
  });

  test('a laptop and a projector: the console beside the picture, all of it in view once drawn', async () => {
    for (const viewport of [{ width: 1366, height: 768 }, { width: 1280, height: 720 }]) {
      const { page } = await OpenPage(['--l=1', '--n=7', '--mode=1'], { viewport });
      try {
        await until('the end of the run', () => page.evaluate(() => window.fourierPage.run.exitCode !== null));
        const picture = await Geometry(page, '#picture');
        AssertInView(picture, `the picture at ${viewport.width}x${viewport.height}`);
        AssertInView(await Geometry(page, '#terminal'), `the terminal at ${viewport.width}x${viewport.height}`);
        assert.ok(picture.scrollWidth <= viewport.width, 'nothing scrolls sideways');
        assert.ok(await page.evaluate(LayoutShifts) <= 0.01, 'no layout shift');
      } finally {
        await page.close();
      }
    }
  });

  test('no empty band above the terminal or the picture while "Run again" is hidden; loaded at the top', async () => {
    for (const viewport of [{ width: 800, height: 900 }, { width: 1280, height: 900 }]) {
      const at = `${viewport.width}x${viewport.height}`;
      const { page } = await OpenPage([], { viewport });
      try {
        await until('the l prompt', async () => (await PageText(page)).includes(kAskL));
        const gaps = await page.evaluate(() => {
          const box = (id) => document.querySelector(id).getBoundingClientRect();
          const px = (id, property) => parseFloat(getComputedStyle(document.querySelector(id))[property]);
          const words = document.createRange();
          words.selectNodeContents(document.getElementById('status'));
          return {
            scrollY: window.scrollY, stacked: box('#picture').top > box('#terminal').bottom,
            headerToTerminal: box('#terminal').top - box('header').bottom,
            headerToPicture: box('#picture').top - box('header').bottom,
            statusToPicture: box('#picture').top - box('.status').bottom,
            statusRow: box('.status').height,
            statusLines: new Set([...words.getClientRects()].map((line) => Math.round(line.top))).size,
            lineHeight: px('#status', 'lineHeight'),
            headerMargin: px('header p', 'marginBottom'), statusMargin: px('.status', 'marginTop'),
            terminalToStatus: box('.status').top - box('#terminal').bottom, mainGap: px('main', 'rowGap'),
          };
        });
        assert.equal(gaps.scrollY, 0, `${at}: loaded at the top`);
        assert.equal(await page.isVisible('#again'), false, `${at}: Run again hidden`);
        assert.equal(gaps.stacked, viewport.width < 1040, `${at}: the console ${gaps.stacked ? 'above' : 'beside'} the picture`);
        // The header's margin alone above the terminal; the status row as tall as its words.
        assert.ok(Math.abs(gaps.headerToTerminal - gaps.headerMargin) < 0.5, `${at}: ${JSON.stringify(gaps)}`);
        assert.ok(Math.abs(gaps.statusRow - gaps.statusLines * gaps.lineHeight) < 0.5,
          `${at}: the status row is its words' lines: ${JSON.stringify(gaps)}`);
        assert.ok(Math.abs(gaps.terminalToStatus - gaps.statusMargin) < 0.5, `${at}: ${JSON.stringify(gaps)}`);
        const expected = gaps.stacked ? gaps.statusToPicture - gaps.mainGap : gaps.headerToPicture - gaps.headerMargin;
        assert.ok(Math.abs(expected) < 0.5, `${at}: the picture's top pushed down by ${expected} px: ${JSON.stringify(gaps)}`);
        assert.equal(await page.evaluate(LayoutShifts), 0, `${at}: no layout shift while the page loads`);
        // A run to its end: the status and "Run again" come with the student's keys, nothing
        // shifting.
        await page.focus('#terminal textarea');
        for (const [prompt, keys] of [[kAskL, '1\r'], [kAskN, '7\r'], [kAskMode, '1']]) {
          await until(`"${prompt}"`, async () => (await PageText(page)).includes(prompt));
          await TypeInPage(page, keys);
        }
        await until('the end of the run', () => page.evaluate(() => window.fourierPage.run.exitCode !== null));
        assert.ok(await page.isVisible('#again'), `${at}: Run again shown`);
        assert.equal(await page.evaluate(LayoutShifts), 0, `${at}: no layout shift in the run`);
      } finally {
        await page.close();
      }
    }
  });

  test('a phone: no sideways scroll, typed as a phone types, the picture in view, the touch keys', async () => {
    const { page } = await OpenPage([], kPhone);
    try {
      assert.ok(await page.isVisible('.keys button[data-key="Ctrl-C"]'), 'the touch keys are there');
      assert.ok((await Geometry(page, '#terminal')).scrollWidth <= 390, 'no sideways scroll at the start');
      await CheckAgainstNative(page, {
        name: 'l = 1, n = 3, mode 1',
        steps: [kAskL, { insert: '1' }, { tap: 'Enter' }, kAskN, { insert: '4' }, { tap: 'Backspace' },
          { insert: '3' }, { tap: 'Enter' }, kAskMode, { insert: '1' }],
      });
      const drawn = await Geometry(page, '#picture');
      assert.ok(drawn.scrollWidth <= 390, 'no sideways scroll with the picture');
      AssertInView(drawn, 'the picture');
      assert.ok(await page.evaluate(LayoutShifts) <= 0.01, 'no layout shift');
      // The on-screen keyboard up: the window is shorter, the picture still comes into view.
      await page.setViewportSize({ width: 390, height: 420 });
      await page.tap('.keys button[data-key="Enter"]');  // Enter after the run: the next one
      await CheckAgainstNative(page, { name: 'l = 1, n = 3, mode 1',
        steps: [kAskL, { insert: '1' }, { tap: 'Enter' }, kAskN, { insert: '3' }, { tap: 'Enter' },
          kAskMode, { insert: '1' }] });
      AssertInView(await Geometry(page, '#picture'), 'the picture above the keyboard');
      // Turned sideways, the terminal's cells grow with its box; turned back, they shrink.
      const cells = () => page.evaluate(() => {
        const box = document.getElementById('terminal');
        return { font: window.fourierPage.terminal.options.fontSize,
          screen: box.querySelector('.xterm-screen').getBoundingClientRect().width,
          room: parseFloat(getComputedStyle(box).width) };
      });
      const upright = await cells();
      await page.setViewportSize({ width: 844, height: 390 });
      await until('larger cells', async () => (await cells()).font > upright.font);
      await page.setViewportSize({ width: 390, height: 420 });
      await until('the cells as they were', async () => (await cells()).font === upright.font);
      for (const { screen, room } of [upright, await cells()]) assert.ok(screen <= room, 'the cells fit');
      // Ctrl-C, which a phone's keyboard lacks, breaks the long work of l = 100000.
      await page.tap('#again');
      const broken = await RunInPage(page, { steps: [kAskL, { insert: '100000' }, { tap: 'Enter' },
        kAskN, { insert: '100' }, { tap: 'Enter' }, { sleepMs: 300 }, { tap: 'Ctrl-C' }] });
      assert.equal(broken.code, 255);
      assert.equal(broken.lines.at(-1), '^C');
    } finally {
      await page.close();
    }
  });

  test('axe-core finds no violation: running, a picture on screen, the run ended, on a phone', async () => {
    const states = [
      [['--l=1', '--n=3', '--mode=2'], {}, 'mode 2, its first picture', (page) => WaitForDescription(page, 0)],
      [['--lang=en', '--l=1', '--n=3', '--mode=1'], {}, 'in English, the run ended',
        (page) => until('the end', () => page.evaluate(() => window.fourierPage.run.exitCode !== null))],
      [[], kPhone, 'a phone, the first prompt',
        (page) => until(kAskL, async () => TextEnds(await PageText(page), kAskL))],
      [['--export=-', '--l=1', '--n=12', '--mode=q'], kPhone, 'a phone, the table of ?export=- shown',
        (page) => until('the table', () => page.isVisible('#table-text'))],
    ];
    for (const [options, contextOptions, state, reached] of states) {
      const { page } = await OpenPage(options, contextOptions);
      try {
        await reached(page);
        assert.deepEqual(await AxeViolations(page), [], state);
      } finally {
        await page.close();
      }
    }
  });

  test('sent compressed, named by content and kept; the manifest and its icons from the program\'s picture', async () => {
    const { page } = await OpenPage();
    const responses = [];
    page.on('response', (response) => responses.push(response));
    try {
      await page.reload();
      await until(kAskL, async () => TextEnds(await PageText(page), kAskL));
      const byName = (pattern) => responses.find((response) => pattern.test(response.url()));
      for (const pattern of [/fourier\.[0-9a-f]{16}\.wasm$/u, /xterm\.[0-9a-f]{16}\.js$/u]) {
        const response = byName(pattern);
        assert.ok(response, `${pattern} was loaded`);
        const headers = response.headers();
        assert.equal(headers['content-encoding'], 'br', response.url());
        assert.equal(headers['cache-control'], 'public, max-age=31536000, immutable');
        const sent = (await response.request().sizes()).responseBodySize;
        const whole = readFileSync(join(kSite, new URL(response.url()).pathname)).length;
        assert.ok(sent < whole / 2, `${response.url()}: ${sent} bytes sent for ${whole}`);
      }
      assert.equal(byName(/\/(\?.*)?$/u).headers()['cache-control'], 'no-cache', 'the page itself');

      const manifestUrl = new URL(await page.getAttribute('link[rel=manifest]', 'href'), address);
      const manifest = await (await fetch(manifestUrl)).json();
      assert.equal(manifest.display, 'standalone');
      assert.equal(manifest.start_url, './');
      assert.ok(manifest.name && manifest.short_name);
      assert.deepEqual(manifest.icons.map((icon) => icon.sizes), ['192x192', '512x512']);
      for (const icon of manifest.icons) {
        const png = Buffer.from(await (await fetch(new URL(icon.src, manifestUrl))).arrayBuffer());
        const colours = await page.evaluate(async (base64) => {
          const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
          const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
          const context = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
          context.drawImage(bitmap, 0, 0);
          const data = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
          const seen = new Set();
          for (let i = 0; i < data.length; i += 4) seen.add(`${data[i]},${data[i + 1]},${data[i + 2]}`);
          return { size: `${bitmap.width}x${bitmap.height}`, seen: [...seen] };
        }, png.toString('base64'));
        assert.equal(colours.size, icon.sizes);
        // the picture's own colours: black ground, red grid, white axes, yellow curves (the
        // smaller icon averages them into their neighbours)
        const kColours = icon.sizes === '512x512' ? ['0,0,0', '170,0,0', '255,255,255', '255,255,85']
          : ['0,0,0', '255,255,255'];
        for (const rgb of kColours) assert.ok(colours.seen.includes(rgb), `${icon.sizes} has ${rgb}`);
      }
    } finally {
      await page.close();
    }
  });

  test('after one visit the page runs without the network, and takes a new build when there is one', async () => {
    const folder = mkdtempSync(join(tmpdir(), 'fourier-offline-test-'));
    cpSync(kSite, folder, { recursive: true });
    let site = await serve(folder);
    const context = await browser.newContext({ serviceWorkers: 'allow' });
    try {
      const page = await context.newPage();
      await page.addInitScript(WatchPictures, kPalette);
      await page.goto(site.address);
      const cacheNames = () => page.evaluate(async () => {
        await navigator.serviceWorker.ready;
        return caches.keys();
      });
      await until('the site in the cache', async () =>
        (await page.evaluate(() => navigator.serviceWorker.controller !== null)) &&
        (await cacheNames()).length === 1);
      const [firstCache] = await cacheNames();
      const [firstBuild] = firstCache.split(' ');  // the build, then the site's folder
      site.server.close();
      site.server.closeAllConnections();
      const port = new URL(site.address).port;
      await page.reload();
      await CheckAgainstNative(page, native.has('l = 1, n = 3, mode 1') && kDialogues[0]);
      // A new build: another cache name in its worker, another page.
      const worker = readFileSync(join(folder, 'sw.js'), 'utf8');
      assert.equal(firstCache, `${firstBuild} ${site.address}`, 'the cache of the build and the folder');
      assert.ok(worker.includes(firstBuild), 'the worker names its build');
      writeFileSync(join(folder, 'sw.js'), worker.replace(firstBuild, 'fourier-the-next-build'));
      const index = readFileSync(join(folder, 'index.html'), 'utf8');
      writeFileSync(join(folder, 'index.html'), index.replace('<title>', '<title>Next: '));
      site = await serve(folder, Number(port));
      await page.reload();
      assert.match(await page.title(), /^Next: /u, 'the new page at once');
      await until('the new cache alone', async () =>
        JSON.stringify(await cacheNames()) === JSON.stringify([`fourier-the-next-build ${site.address}`]));
    } finally {
      await context.close();
      site.server.close();
      rmSync(folder, { recursive: true, force: true });
    }
  });

  test('a new build removes its own old cache alone: another app\'s and another copy\'s stay', async () => {
    // One origin for two copies of the site, /a/ and /b/, and another app's cache.
    const top = mkdtempSync(join(tmpdir(), 'fourier-two-sites-test-'));
    for (const copy of ['a', 'b']) cpSync(kSite, join(top, copy), { recursive: true });
    const site = await serve(top);
    const context = await browser.newContext({ serviceWorkers: 'allow' });
    try {
      const [a, b] = [await context.newPage(), await context.newPage()];
      // The origin's caches: the name of each, how many requests it keeps and which copies'
      // pages; and those that keep the copy's page.
      const cachesOf = (page) => page.evaluate(async (pages) => Promise.all((await caches.keys())
        .sort().map(async (name) => {
          const cache = await caches.open(name);
          const copies = [];
          for (const [copy, url] of pages) if (await cache.match(url)) copies.push(copy);
          return { name, requests: (await cache.keys()).length, copies };
        })), [['a', `${site.address}a/`], ['b', `${site.address}b/`]]);
      const of = (all, copy) => all.filter(({ copies }) => copies.includes(copy));
      // The page's worker in charge, none installed or waiting behind it: its activation is over.
      const settled = (page) => page.evaluate(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        return navigator.serviceWorker.controller !== null && !registration.installing &&
          !registration.waiting && registration.active?.state === 'activated';
      });
      for (const [page, copy] of [[a, 'a'], [b, 'b']]) {
        await page.goto(`${site.address}${copy}/`);
        await until(`the worker of /${copy}/ and its cache`, async () =>
          (await settled(page)) && of(await cachesOf(page), copy).length === 1);
      }
      await a.evaluate(() => caches.open('notes').then((notes) => notes.put('/notes/1', new Response('x'))));
      const before = await cachesOf(a);
      assert.equal(of(before, 'a').length, 1, `a cache for each copy: ${JSON.stringify(before)}`);
      const worker = readFileSync(join(top, 'a', 'sw.js'), 'utf8');
      writeFileSync(join(top, 'a', 'sw.js'), worker.replace(/fourier-[0-9a-f]{16}/u, 'fourier-the-next-build'));
      await a.reload();
      await until('the next build\'s worker and cache for /a/ in place of the last', async () => {
        const ofA = of(await cachesOf(a), 'a');
        return ofA.length === 1 && !before.some(({ name }) => name === ofA[0].name) && settled(a);
      });
      const after = await cachesOf(b);
      assert.deepEqual(of(after, 'b'), of(before, 'b'), 'the cache of the other copy, whole');
      assert.deepEqual(after.find(({ name }) => name === 'notes'), { name: 'notes', requests: 1, copies: [] },
        'the other app\'s cache');
    } finally {
      await context.close();
      site.server.close();
      rmSync(top, { recursive: true, force: true });
    }
  });

  test('a tab left open across a new build runs its own build again', async () => {
    const dialogue = kDialogues.find(({ name }) => name === 'l = 1, n = 3, mode 1');
    const folder = mkdtempSync(join(tmpdir(), 'fourier-next-build-test-'));
    cpSync(kSite, folder, { recursive: true });
    const site = await serve(folder);
    const context = await browser.newContext({ serviceWorkers: 'allow' });
    try {
      const page = await context.newPage();
      await page.addInitScript(WatchPictures, kPalette);
      await page.goto(site.address);
      await until('the worker in charge of the tab', () =>
        page.evaluate(() => navigator.serviceWorker.controller !== null));
      await CheckAgainstNative(page, dialogue);
      const oldCaches = await page.evaluate(async () => {
        navigator.serviceWorker.addEventListener('controllerchange', () => { window.newWorker = true; });
        return caches.keys();
      });
      DeployNextBuild(folder);
      // The browser's HTTP cache need not keep the old build's files (it evicts them, a phone's
      // browser restarts): here it keeps none.
      await (await CdpOf(page)).send('Network.clearBrowserCache');
      // Another tab of the site: the browser finds the new worker, which takes the old tab too.
      const other = await context.newPage();
      await other.goto(site.address);
      assert.match(await other.title(), /^Next: /u, 'the other tab has the new build');
      await until('the new worker in the old tab, the old cache gone', async () =>
        (await page.evaluate(() => window.newWorker === true)) &&
        !(await page.evaluate(() => caches.keys())).some((name) => oldCaches.includes(name)));
      await other.close();
      await page.click('#again');
      const ended = () => page.evaluate(() => window.fourierPage.run.exitCode !== null);
      await until('the new run\'s first prompt', async () =>
        TextEnds(await PageText(page), kAskL) || ended());
      assert.equal(await ended(), false, `the new run goes on: ${await page.textContent('#status')}`);
      await CheckAgainstNative(page, dialogue);
    } finally {
      await context.close();
      site.server.close();
      rmSync(folder, { recursive: true, force: true });
    }
  });
});

// The next build of the site in the folder, as the build would deploy it over the last: every
// file named by its content under a new name (the old names gone), the files that name them
// rewritten, the worker's cache another, and the page's title marked "Next: ".
function DeployNextBuild(folder) {
  const kContentNamed = /^(.+)\.([0-9a-f]{16})(\.[a-z]+)$/u;
  const newNames = new Map();
  for (const name of readdirSync(folder)) {
    const [, stem, hash, extension] = kContentNamed.exec(name) ?? [];
    if (!hash) continue;
    const next = createHash('sha256').update(hash).digest('hex').slice(0, 16);
    newNames.set(name, `${stem}.${next}${extension}`);
    for (const form of ['', '.gz', '.br'].filter((f) => existsSync(join(folder, name + f)))) {
      renameSync(join(folder, name + form), join(folder, newNames.get(name) + form));
    }
  }
  const renamed = (text) => [...newNames].reduce((t, [from, to]) => t.replaceAll(from, to), text);
  const rewrite = (name, change) => {
    writeFileSync(join(folder, name), change(renamed(readFileSync(join(folder, name), 'utf8'))));
    for (const form of ['.gz', '.br']) rmSync(join(folder, name + form), { force: true });
  };
  rewrite('index.html', (text) => text.replace('<title>', '<title>Next: '));
  rewrite('sw.js', (text) => text.replace(/fourier-[0-9a-f]{16}/u, 'fourier-0123456789abcdef'));
  const manifest = [...newNames.values()].find((name) => name.endsWith('.webmanifest'));
  rewrite(manifest, (text) => text);
}

// Exploring the orders in the page: the slider and the spectrum's button steer the program with
// the keys the native program reads, and draw its pixels.

// The native program exploring with the keys after the answers, through a pipe: its exit code
// and the saved pictures by name (base64 PNG).
function NativeExplored(keys, options = []) {
  const directory = mkdtempSync(join(tmpdir(), 'fourier-explore-test-'));
  try {
    const run = spawnSync(kNative, ['--explore', `--save-pictures=${directory}`, ...options], {
      input: keys,
      env: { ...process.env, LANG: 'C.UTF-8', LC_ALL: 'C.UTF-8', FOURIER_DISPLAY: 'none' },
    });
    const pictures = new Map(readdirSync(directory).map((name) =>
      [name, readFileSync(join(directory, name)).toString('base64')]));
    return { code: run.status, pictures };
  } finally {
    rmSync(directory, { recursive: true, force: true });
  }
}

// The native export's values of order k for the answers: largest inside (0, l) and RMS error.
function NativeOrderValues(answers, k) {
  const run = spawnSync(kNative, ['--export=-'], {
    input: answers,
    env: { ...process.env, LANG: 'C.UTF-8', LC_ALL: 'C.UTF-8', FOURIER_DISPLAY: 'none' },
  });
  assert.equal(run.status, 0, 'the native export');
  const lines = run.stdout.toString('utf8').split('\n');
  const header = lines.findIndex((line) => line.startsWith('k,a,b,'));
  const columns = lines[header].split(',');
  const row = lines[header + 1 + k].split(',');
  return { largest: Number(row[columns.indexOf('max_s_inside')]),
    rms: Number(row[columns.indexOf('rms_error')]) };
}

async function WaitForExplored(page, order, spectrum = false) {
  await until(`the explored S_${order}${spectrum ? ' as a spectrum' : ''}`, () => page.evaluate(
    ([k, view]) => {
      const shown = window.fourierPage.run.explored;
      return shown?.order === k && shown.spectrum === view;
    }, [order, spectrum]));
  return page.evaluate(() => window.fourierPage.run.explored);
}

async function AssertCanvasIs(page, png, what) {
  const saved = await page.evaluate((bytes) => window.decodePng(bytes), png);
  const shown = await page.evaluate(() => window.finishedPictures.at(-1));
  assert.equal(saved.length, 640 * 350, `${what}: the saved picture is 640x350`);
  const differs = FirstDifference(saved, shown);
  assert.equal(differs, -1, `${what}: first different pixel at (${differs % 640}, ` +
    `${Math.floor(differs / 640)})`);
}

describe('exploring the orders in the page', () => {
  test('?explore, l = 1, n = 7, mode 1: the button of h shows the order\'s term, and "save as SVG" saves the picture shown', async () => {
    const { page } = await OpenPage(['--explore']);
    try {
      // Typed at the prompts, so that the link is looked at before any picture is drawn.
      await until(`"${kAskL}"`, async () => (await PageText(page)).includes(kAskL));
      assert.equal(await page.isVisible('#save-svg'), false, 'nothing to save yet');
      await page.focus('#terminal textarea');
      for (const [prompt, keys] of [[kAskL, '1\r'], [kAskN, '7\r'], [kAskMode, '1']]) {
        await until(`"${prompt}"`, async () => TextEnds(await PageText(page), prompt));
        await TypeInPage(page, keys);
      }
      await WaitForExplored(page, 7);
      const saved = async () => {
        const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-svg')]);
        assert.equal(download.suggestedFilename(), 'fourier.svg');
        return readFileSync(await download.path(), 'utf8');
      };
      const plain = await saved();
      assert.match(plain, /^<\?xml version="1.0" encoding="UTF-8"\?>\n<svg /u);
      assert.match(plain, /viewBox="0 0 640 350"/u);
      assert.ok(!plain.includes('stroke="#55FFFF"'), 'no term before h');
      const before = await page.evaluate(() => window.fourierPage.run.pictures);
      assert.equal(await page.getAttribute('#harmonic', 'aria-pressed'), 'false');
      await page.click('#harmonic');
      await until('the picture with the term', () =>
        page.evaluate((count) => window.fourierPage.run.pictures > count, before));
      assert.equal(await page.getAttribute('#harmonic', 'aria-pressed'), 'true');
      assert.ok((await saved()).includes('stroke="#55FFFF"'), 'the term in light cyan');
    } finally {
      await page.close();
    }
  });

  test('?explore, l = 1.3, n = 7, mode 1: Left, Right, Home and End on the picture and the slider; two steps left and the spectrum draw the native program\'s pictures', async () => {
    const native = NativeExplored('1.3\n7\n1--sq');
    assert.equal(native.code, 0, 'the native exit code');
    for (const name of ['explore-5.png', 'spectrum-5.png']) assert.ok(native.pictures.has(name), name);
    const values = NativeOrderValues('1.3\n7\nq', 5);
    const { page } = await OpenPage(['--explore', '--l=1.3', '--n=7', '--mode=1']);
    try {
      assert.equal(await page.isChecked('#explore-choice'), true, '?explore checks the choice');
      await until('the picture of all orders', () => page.evaluate(() => window.fourierPage.run.pictures >= 1));
      await WaitForExplored(page, 7);
      assert.ok(await page.isVisible('#order'), 'the slider once the exploring starts');
      assert.equal(await page.isVisible('#explore-choice'), false, 'the choice comes with Run again');
      assert.deepEqual(await page.evaluate(() => {
        const slider = document.getElementById('order');
        return [slider.min, slider.max, slider.value];
      }), ['0', '7', '7']);
      // From S_7, on the picture and on the slider alike: Left, Right, Home, End.
      for (const control of ['#picture', '#order']) {
        await page.focus(control);
        for (const [key, order] of [['ArrowLeft', 6], ['ArrowRight', 7], ['Home', 0], ['End', 7]]) {
          await page.keyboard.press(key);
          await WaitForExplored(page, order);
          assert.equal(await page.inputValue('#order'), String(order), `${key} on ${control}: the slider`);
        }
      }
      await page.focus('#order');
      await page.keyboard.press('ArrowLeft');
      await page.keyboard.press('ArrowLeft');
      const shown = await WaitForExplored(page, 5);
      await AssertCanvasIs(page, native.pictures.get('explore-5.png'), 'S_5');
      assert.equal(shown.largest, values.largest, 'the largest value is the export\'s');
      assert.equal(shown.rms, values.rms, 'the RMS error is the export\'s');
      const [largest, rms] = [values.largest.toFixed(4), values.rms.toFixed(4)];
      // The status follows the quick steps once they rest.
      const status = `S_5 (n = 7): наибольшее ${largest}, ср. кв. ошибка ${rms}. Esc, q или Enter — конец.`;
      await until('the status of S_5', async () => (await page.textContent('#status')) === status);
      assert.equal(await page.textContent('#status'), status);
      assert.match(await PictureName(page), new RegExp('img "Ступенчатая функция f и S_5 на ' +
        `\\(−1\\.3, 1\\.3\\); наибольшее значение S_5 внутри \\(0, 1\\.3\\): ${largest.replace('.', '\\.')}, ` +
        `среднеквадратичная ошибка ${rms.replace('.', '\\.')}\\."`, 'u'));
      assert.match(await page.locator('#order').ariaSnapshot(),
        /slider "Порядок k суммы S_k \(← → Home End\)"/u, 'the slider\'s name');
      assert.equal(await page.getAttribute('#order', 'aria-valuetext'), 'S_5 (n = 7)');
      await page.click('#spectrum');
      await WaitForExplored(page, 5, true);
      await AssertCanvasIs(page, native.pictures.get('spectrum-5.png'), 'the spectrum of S_5');
      assert.equal(await page.getAttribute('#spectrum', 'aria-pressed'), 'true');
      assert.match(await PictureName(page), /img "Спектр коэффициентов a_k и b_k ряда на \(−1\.3, 1\.3\), k = 1 … 7, отмечен порядок 5; /u);
      assert.deepEqual(await AxeViolations(page), [], 'axe-core while exploring');
      await page.focus('#order');
      await page.keyboard.press('Escape');
      await until('the end of the run', () => page.evaluate(() => window.fourierPage.run.exitCode !== null));
      assert.equal(await page.evaluate(() => window.fourierPage.run.exitCode), 0);
      assert.equal(await page.isDisabled('#order'), true, 'the slider rests after the run');
      assert.ok(await page.isVisible('#explore-choice') && await page.isVisible('#again'),
        'the choice for the next run beside Run again');
      assert.deepEqual(await page.evaluate(() => window.policyViolations), [],
        'what the content security policy blocked');
    } finally {
      await page.close();
    }
  });

  test('the choice beside "Run again": off by default, in the page\'s language, and the next run explores', async () => {
    const { page } = await OpenPage(['--lang=en', '--l=1', '--n=3', '--mode=1']);
    try {
      assert.equal(await page.isChecked('#explore-choice'), false, 'unchecked by default');
      assert.equal(await page.textContent('label[for="explore-choice"]'), 'explore the orders after the pictures');
      await until('the end of the run', () => page.evaluate(() => window.fourierPage.run.exitCode !== null));
      assert.equal(await page.isVisible('#order'), false, 'no slider without the exploring');
      await page.check('#explore-choice');
      await page.click('#again-link');  // the link's answers again, exploring this time
      const shown = await WaitForExplored(page, 3);
      assert.equal(shown.highest, 3);
      assert.match(await page.textContent('#status'), /^S_3 \(n = 3\): largest \d\.\d{4}, RMS error \d\.\d{4}\. Esc, q or Enter ends\.$/u);
      await page.click('#spectrum');
      await WaitForExplored(page, 3, true);
      assert.match(await PictureName(page), /img "The spectrum of the coefficients a_k and b_k on \(−1, 1\), k = 1 … 3, order 3 marked; S_3 reaches/u);
      await page.focus('#picture');  // the picture takes Home as the terminal does
      await page.keyboard.press('Home');
      await WaitForExplored(page, 0, true);
      assert.equal(await page.inputValue('#order'), '0', 'the slider follows the keys');
      await page.focus('#terminal textarea');
      await page.keyboard.press('q');
      await until('the end of the run', () => page.evaluate(() => window.fourierPage.run.exitCode !== null));
      assert.equal(await page.evaluate(() => window.fourierPage.run.exitCode), 0);
    } finally {
      await page.close();
    }
  });

  test('a phone: the slider by touch, no sideways scroll, nothing for axe-core', async () => {
    const { page } = await OpenPage(['--explore', '--l=1', '--n=3', '--mode=1'], kPhone);
    try {
      await WaitForExplored(page, 3);
      const box = await page.locator('#order').boundingBox();
      await page.tap('#order', { position: { x: 1, y: box.height / 2 } });
      await WaitForExplored(page, 0);
      assert.equal(await page.inputValue('#order'), '0');
      assert.ok((await Geometry(page, '#explore')).scrollWidth <= 390, 'no sideways scroll');
      assert.deepEqual(await AxeViolations(page), [], 'axe-core on a phone while exploring');
      await page.tap('.keys button[data-key="Ctrl-C"]');
      await until('the end of the run', () => page.evaluate(() => window.fourierPage.run.exitCode !== null));
      assert.equal(await page.evaluate(() => window.fourierPage.run.exitCode), 255, 'Ctrl-C while exploring');
    } finally {
      await page.close();
    }
  });
});

// The teacher's link as links travel: shared through platforms that add their own parameters,
// written by hand with a value missing, copied from what is on the screen. The tests of this
// suite and the next ones run three at a time, each in a page of its own.
describe('the teacher\'s link as links travel', { concurrency: 3 }, () => {
  const RunEnded = (page) => page.evaluate(() => window.fourierPage.run.exitCode !== null);
  const Note = (page) => page.textContent('#link-note');

  // The dialogue stays at the prompt, nothing typed on it, the run going on.
  async function AssertWaitsAt(page, prompt, what) {
    await until(`${what}: "${prompt}"`, async () => TextEnds(await PageText(page), prompt));
    await sleep(300);
    assert.ok(TextEnds(await PageText(page), prompt), `${what}: nothing typed at "${prompt}"`);
    assert.equal(await RunEnded(page), false, `${what}: the run waits`);
  }

  test('parameters added on the way are ignored and named; Run again is empty, the second button repeats the link', async () => {
    const { page } = await OpenPage(['--l=1', '--n=7', '--mode=2', '--fbclid=x', '--utm_source=y']);
    try {
      const first = await WaitForDescription(page, 0);
      assert.deepEqual([first.from, first.top, first.l, first.all], [0, 7, '1', false], 'S_0 of 7 for l = 1');
      assert.equal(await page.isVisible('#link-note'), true);
      assert.match(await Note(page), /Из ссылки набрано: l = 1, n = 7, mode = 2\./u);
      assert.match(await Note(page), /пропущено: fbclid, utm_source\./u);
      await page.focus('#terminal textarea');
      await page.keyboard.press('Control+c');
      await until('the end of the run', () => RunEnded(page));
      assert.equal(await page.isVisible('#again-link'), true, 'the second button after a link run');
      await page.click('#again');
      await AssertWaitsAt(page, kAskL, 'Run again');
      assert.equal(await page.isVisible('#link-note'), false, 'no word of the link in an empty run');
      assert.equal(await page.isVisible('#again-link'), false, 'the second button waits for the end');
      await TypeInPage(page, '\x03');
      await until('the end of the run', () => RunEnded(page));
      await page.click('#again-link');
      const again = await WaitForDescription(page, 0);
      assert.deepEqual([again.from, again.top, again.l], [0, 7, '1'], 'the link\'s values again');
    } finally {
      await page.close();
    }
  });

  test('a faulty link types what it gives up to a missing or empty value and says so', async () => {
    const cases = [
      [['--l=', '--n=7', '--mode=2'], kAskL, /Не набрано: l \(пусто\), n \(после пропущенного\), mode \(после пропущенного\)/u],
      [['--n=7'], kAskL, /Не набрано: n \(после пропущенного\)/u],
      [['--l=1', '--n=', '--mode=1'], kAskN, /набрано: l = 1\. Не набрано: n \(пусто\), mode \(после/u],
    ];
    for (const [options, prompt, note] of cases) {
      const { page } = await OpenPage(options);
      try {
        await AssertWaitsAt(page, prompt, options.join(' '));
        assert.match(await Note(page), note, `${options.join(' ')}: the note`);
        assert.equal((await PageText(page)).includes('7'), false, `${options.join(' ')}: 7 is typed nowhere`);
      } finally {
        await page.close();
      }
    }
    // A mode other than 1 or 2 is typed, and the run ends as for any key, with a word.
    const { page } = await OpenPage(['--l=1', '--n=3', '--mode=a']);
    try {
      await until('the end of the run', () => RunEnded(page));
      assert.equal(await page.evaluate(() => window.fourierPage.run.exitCode), 0);
      assert.match(await Note(page), /mode = a — не 1 и не 2: программа завершится после ряда\./u);
    } finally {
      await page.close();
    }
  });

  test('a switch given 0, false or no is off; an option the program refuses gets its own answer', async () => {
    for (const off of ['0', 'false', 'no']) {
      const { page } = await OpenPage([`--explore=${off}`, `--fit=${off}`, '--l=1', '--n=3', '--mode=1']);
      try {
        await until('the end of the run', () => RunEnded(page));
        assert.equal(await page.evaluate(() => window.fourierPage.run.exitCode), 0, `explore=${off}`);
        assert.equal(await page.isChecked('#explore-choice'), false, `explore=${off}: not checked`);
        assert.equal(await page.isVisible('#order'), false, `explore=${off}: no slider`);
      } finally {
        await page.close();
      }
    }
    const { page } = await OpenPage(['--lang=xx', '--l=1']);
    try {
      await until('the end of the run', () => RunEnded(page));
      assert.equal(await page.evaluate(() => window.fourierPage.run.exitCode), 2);
      assert.match(await PageText(page), /unknown language 'xx'/u, 'the program\'s own words');
    } finally {
      await page.close();
    }
  });

  test('"copy link" while exploring at S_5 with the spectrum opens there; its QR code reads the same', async () => {
    const native = NativeExplored('1.3\n7\n1--sq', ['--lang=en']);
    const { page, context } = await OpenPage(['--explore', '--lang=en', '--l=1.3', '--n=7', '--mode=1', '--gclid=z']);
    let shared;
    try {
      await context.grantPermissions(['clipboard-read', 'clipboard-write']);
      await WaitForExplored(page, 7);
      await page.focus('#order');
      await page.keyboard.press('ArrowLeft');
      await page.keyboard.press('ArrowLeft');
      await WaitForExplored(page, 5);
      await page.click('#spectrum');
      await WaitForExplored(page, 5, true);
      await page.click('#copy-link');
      await until('the QR code', () => page.isVisible('#share-code'));
      shared = await page.getAttribute('#share-link', 'href');
      assert.equal(shared, `${address}?lang=en&explore&l=1.3&n=7&mode=1&start=5&spectrum`);
      assert.equal(await page.evaluate(() => navigator.clipboard.readText()), shared, 'copied');
      const picture = join(mkdtempSync(join(tmpdir(), 'fourier-qr-test-')), 'code.png');
      await page.locator('#share-code').screenshot({ path: picture });
      const read = spawnSync('zbarimg', ['--raw', '-q', picture], { encoding: 'utf8' });
      assert.equal(read.status, 0, `zbarimg: ${read.stderr}`);
      assert.equal(read.stdout.trim(), shared, 'the QR code is the link');
      rmSync(join(picture, '..'), { recursive: true, force: true });
      assert.deepEqual(await AxeViolations(page), [], 'axe-core with the link shown');
    } finally {
      await page.close();
    }
    const opened = await OpenPage(shared.slice(address.length + 1).split('&').map((p) => `--${p}`));
    try {
      await WaitForExplored(opened.page, 5, true);
      await AssertCanvasIs(opened.page, native.pictures.get('spectrum-5.png'), 'the spectrum of S_5');
      assert.equal(await opened.page.inputValue('#order'), '5', 'the slider at 5');
    } finally {
      await opened.page.close();
    }
  });
});

// Heard once, found again: the status line and the console's log say each thing once, the
// listing is a table, the picture's description says what it shows, the focus is never lost.
describe('the page heard once, found again', { concurrency: 3 }, () => {
  const RunEnded = (page) => page.evaluate(() => window.fourierPage.run.exitCode !== null);
  // Every text the status line and the log are given from now on.
  function Listen() {
    window.heard = { status: [], log: [] };
    new MutationObserver(() => window.heard.status.push(document.getElementById('status').textContent))
      .observe(document.getElementById('status'), { childList: true, characterData: true, subtree: true });
    new MutationObserver((changes) => {
      for (const change of changes) {
        for (const node of change.addedNodes) window.heard.log.push(node.textContent);
        if (change.type === 'characterData' || (change.type === 'childList' && change.target.tagName === 'P')) {
          window.heard.log.push(`changed: ${change.target.textContent}`);
        }
      }
    }).observe(document.getElementById('transcript'), { childList: true, characterData: true, subtree: true });
  }
  const Heard = (page) => page.evaluate(() => window.heard);

  test('one status per mode-2 picture; nothing heard while an answer is typed, one line at Enter', async () => {
    const { page } = await OpenPage();
    try {
      await until(kAskL, async () => TextEnds(await PageText(page), kAskL));
      await sleep(200);
      await page.evaluate(Listen);
      for (const key of ['1', '.', '5', '\x7f']) {
        await TypeInPage(page, key);
        await sleep(150);  // longer than the log's pause
      }
      assert.deepEqual(await Heard(page), { status: [], log: [] }, 'nothing while typing "1.5", Backspace');
      await TypeInPage(page, '\r');
      await until(kAskN, async () => TextEnds(await PageText(page), kAskN));
      await sleep(200);
      assert.deepEqual((await Heard(page)).log, ['1.', `Введите количество приближений функции рядами Фурье, ${kAskN}`],
        'the answer once, then the next prompt');
      await TypeInPage(page, '3\r2');
      for (let picture = 1; picture <= 4; ++picture) {
        await until(`picture ${picture}`, () => page.evaluate((k) => window.fourierPage.run.description?.complete &&
          window.fourierPage.run.description.to === k, picture - 1));
        await sleep(100);
        if (picture < 4) await TypeInPage(page, '\r');
      }
      await TypeInPage(page, '\r');
      await until('the end of the run', () => RunEnded(page));
      const { status } = await Heard(page);
      assert.deepEqual(status.slice(0, 4), [0, 1, 2, 3].map((k) =>
        `На рисунке S_${k}, рисунок ${k + 1} из 4. Следующий — Enter или касание рисунка.`), 'each picture once');
      assert.equal(status.length, 5, `then the end: ${status.at(-1)}`);
    } finally {
      await page.close();
    }
  });

  test('the listing as a table of the listing\'s own strings; a long listing heard as one line', async () => {
    const expected = native.get('signs that print as -0.00 (l = 2.5, n = 12, no graphs)').lines
      .map((line) => line.trim().split(/\s+/u))
      .filter((words) => words.length === 4 && words[1].startsWith('cos('))
      .map(([a, cos, b]) => [cos.match(/\d+/u)[0], a.replace(/\*$/u, ''), b.replace(/\*$/u, '')]);
    assert.equal(expected.length, 12, 'the native listing\'s terms');
    assert.ok(expected.some(([, a]) => a === '-0.00'), 'a -0.00 among them');
    const { page } = await OpenPage(['--l=2.5', '--n=12', '--mode=q']);
    try {
      await until('the end of the run', () => RunEnded(page));
      const rows = await page.$$eval('#listing-table tbody tr',
        (trs) => trs.map((tr) => [...tr.cells].map((cell) => cell.textContent)));
      assert.deepEqual(rows.slice(1), expected, 'k, a_k and b_k as listed');
      assert.equal(rows[0][0], '0');
      assert.equal(await page.textContent('#listing-table caption'), 'Коэффициенты ряда, k = 0 … 12, как в распечатке');
      assert.deepEqual(await page.$$eval('#listing-table thead th', (ths) => ths.map((th) => th.scope)),
        ['col', 'col', 'col']);
      await page.click('#listing summary');
      assert.deepEqual(await AxeViolations(page), [], 'axe-core with the table open');
      const log = await page.$$eval('#transcript p', (ps) => ps.map((p) => p.textContent));
      assert.equal(log.filter((line) => line.includes('cos(')).length, 0, 'the terms are in the table');
      assert.equal(log.filter((line) => line.startsWith('Ряд из 13 строк')).length, 1, 'one line says so');
    } finally {
      await page.close();
    }
  });

  test('the picture\'s description: the peak\'s place nearer 0 as k grows, S_k(0)', async () => {
    const { page } = await OpenPage(['--l=1', '--n=7', '--mode=2']);
    try {
      assert.equal(await page.getAttribute('#picture', 'aria-describedby'), 'picture-details');
      const places = [];
      for (let k = 0; k <= 7; ++k) {
        await WaitForDescription(page, k);
        const details = await page.textContent('#picture-details');
        if (k === 0) {
          assert.match(details, /^S_0 — постоянная 0\.00: пика у скачка нет\.$/u);
        } else {
          const [, x, value] = details.match(/^Пик S_\d у скачка в 0 — при x ≈ (0\.\d+) \(S_\d ≈ (1\.\d+)\);/u) ?? [];
          assert.ok(x, `S_${k}: the peak's place: ${details}`);
          assert.ok(Number(value) > 1.08 && Number(value) < 1.3, `S_${k}: the overshoot ${value}`);
          assert.match(details, new RegExp(`S_${k}\\(0\\) = −?0\\.\\d\\d\\.$`, 'u'), `S_${k}(0)`);
          places.push(Number(x));
        }
        await page.focus('#terminal textarea');
        await page.keyboard.press('Enter');
      }
      for (let i = 2; i < places.length; i += 2) {
        assert.ok(places[i] < places[i - 2], `the peak nearer 0 as k grows: ${places}`);
      }
    } finally {
      await page.close();
    }
  });

  test('Esc on the slider ends the exploring with the focus on Run again', async () => {
    const { page } = await OpenPage(['--explore', '--l=1', '--n=3', '--mode=1']);
    try {
      await WaitForExplored(page, 3);
      await page.focus('#order');
      await page.keyboard.press('Escape');
      await until('the end of the run', () => RunEnded(page));
      await until('the focus', () => page.evaluate(() => document.activeElement.id === 'again'));
      assert.equal(await page.evaluate(() => getComputedStyle(document.activeElement).outlineStyle), 'solid',
        'the focus is seen');
    } finally {
      await page.close();
    }
  });

  test('error 106 at the n prompt asks for a whole number from 1 to 100', async () => {
    for (const [options, words] of [[['--l=1', '--n=1.5'], /106: число не прочитано — нужно целое число от 1 до 100/u],
      [['--lang=en', '--l=1', '--n=1.5'], /106: not a number the program can read — write a whole number from 1 to 100/u],
      [['--l=1.5x'], /106: число не прочитано — пишите его с точкой, например 1\.5/u]]) {
      const { page } = await OpenPage(options);
      try {
        await until('the end of the run', () => RunEnded(page));
        assert.match(await page.textContent('#status'), words, options.join(' '));
      } finally {
        await page.close();
      }
    }
  });
});

// Legible on a phone: the reading view, the answer line and the touch keys of each moment.
describe('the page on a phone', { concurrency: 3 }, () => {
  const VisibleKeys = (page) => page.$$eval('.keys button', (buttons) =>
    buttons.filter((button) => button.offsetParent !== null).map((button) => button.textContent));

  test('the dialogue at a legible size, answered on the answer line and the touch keys, as the native program', async () => {
    const { page } = await OpenPage([], kPhone);
    try {
      await until(kAskL, async () => TextEnds(await PageText(page), kAskL));
      assert.equal(await page.evaluate(() => window.scrollY), 0, 'the page at its top');
      const view = await page.evaluate(() => {
        const reading = document.getElementById('reading');
        return { size: parseFloat(getComputedStyle(reading).fontSize), shown: reading.offsetParent !== null,
          focus: document.activeElement.id, terminal: document.getElementById('terminal').inert };
      });
      assert.ok(view.shown && view.size >= 14, `the dialogue's text at ${view.size} px`);
      assert.equal(view.focus, 'answer', 'the answer line has the focus');
      assert.equal(view.terminal, true, 'the terminal out of reach');
      assert.match(await page.textContent('#reading'), /Введите число l\.$/u, 'the prompt in the reading view');
      assert.deepEqual(await VisibleKeys(page), ['.', '-', 'e', 'Backspace', 'Enter', 'Ctrl-C'], 'at a number');
      assert.equal(await page.isVisible('#save'), false, 'nothing to save yet');
      const dialogue = { steps: [kAskL, '-1.5e0\r', kAskN, '3\r', kAskMode, '1'] };
      const expected = await RunNative(dialogue);
      const moments = [];
      const shown = await RunInPage(page, { steps: [kAskL, { tap: '-' }, { insert: '1' }, { tap: '.' }, { insert: '5' },
        { tap: 'e' }, { insert: '0' }, { tap: 'Enter' }, kAskN, { insert: '3' }, { tap: 'Enter' }, kAskMode,
        { sleepMs: 100 }, { tap: '1' }] });
      moments.push(await VisibleKeys(page));
      assert.equal(shown.code, 0);
      assert.deepEqual(shown.lines, AfterLastClear(expected.lines), 'the terminal text');
      assert.equal(FirstDifference(await page.evaluate((png) => window.decodePng(png), expected.pictures[0]),
        shown.pictures[0]), -1, 'the native picture');
      assert.deepEqual(moments[0], ['Enter', 'Ctrl-C'], 'after the run');
      assert.equal(await page.isVisible('#save'), true, 'the picture can be saved');
      const text = await page.textContent('#reading');
      assert.ok(text.includes('Нажмите 1 если все одновременно,\n и 2 если поочерёдно, а для выхода из прогр любую клавишу.'),
        'the reading view\'s lines are the terminal\'s');
      assert.ok((await Geometry(page, '#reading')).scrollWidth <= 390, 'no sideways scroll');
      AssertInView(await Geometry(page, '#picture'), 'the picture');
    } finally {
      await page.close();
    }
  });

  test('the touch keys of each moment: the mode question, between pictures, exploring', async () => {
    const { page } = await OpenPage(['--explore', '--l=1', '--n=1'], kPhone);
    try {
      const keysAt = async (what, condition) => {
        await until(what, condition);
        await sleep(50);
        return VisibleKeys(page);
      };
      assert.deepEqual(await keysAt('the mode question', async () => TextEnds(await PageText(page), kAskMode)),
        ['1', '2', 'конец', 'Ctrl-C']);
      await page.tap('.keys button[data-key="2"]');
      assert.deepEqual(await keysAt('a picture', () => page.evaluate(() => window.fourierPage.run.pictures >= 1)),
        ['Enter', 'Ctrl-C']);
      await page.tap('.keys button[data-key="Enter"]');
      await until('the second picture', () => page.evaluate(() => window.fourierPage.run.pictures >= 2));
      await page.tap('.keys button[data-key="Enter"]');
      assert.deepEqual(await keysAt('exploring', () => page.evaluate(() => window.fourierPage.run.explored)),
        ['←', '→', 'Esc', 'q', 'Ctrl-C']);
      AssertInView(await Geometry(page, '#picture'), 'the picture while exploring');
      AssertInView(await Geometry(page, '#order'), 'the slider with it');
      await page.tap('.keys button[data-key="ArrowLeft"]');
      await WaitForExplored(page, 0);
      await page.tap('.keys button[data-key="Escape"]');
      await until('the end of the run', () => page.evaluate(() => window.fourierPage.run.exitCode === 0));
      assert.deepEqual(await AxeViolations(page), [], 'axe-core in the reading view');
    } finally {
      await page.close();
    }
  });
});

// The projector and high contrast.
describe('the page on a projector and in high contrast', { concurrency: 3 }, () => {
  test('at 1920 x 1080 the picture grows; full screen shows it alone over 80 % of the height; Esc only leaves it', async () => {
    const { page } = await OpenPage(['--explore', '--l=1', '--n=3', '--mode=1'], { viewport: { width: 1920, height: 1080 } });
    try {
      await WaitForExplored(page, 3);
      const onPage = await Geometry(page, '#picture');
      assert.ok(onPage.right - onPage.left > 640, `the picture beside the console: ${onPage.right - onPage.left} px`);
      AssertInView(onPage, 'the picture at 1920 x 1080');
      AssertInView(await Geometry(page, '#terminal'), 'the terminal at 1920 x 1080');
      await page.click('#full-screen');
      await until('full screen', () => page.evaluate(() => document.fullscreenElement?.id === 'picture-frame'));
      const full = await page.evaluate(() => {
        const box = document.getElementById('picture').getBoundingClientRect();
        return { width: box.width, height: box.height, screen: window.innerHeight };
      });
      assert.ok(full.height >= 0.8 * full.screen, `${full.height} of ${full.screen} px high`);
      assert.ok(Math.abs(full.width / full.height - 4 / 3) < 0.01, 'at 4:3');
      await page.keyboard.press('Escape');
      await until('the full screen left', () => page.evaluate(() => document.fullscreenElement === null));
      await sleep(200);
      assert.equal(await page.evaluate(() => window.fourierPage.run.exitCode), null, 'the program did not get Esc');
      await page.focus('#order');
      await page.keyboard.press('Escape');
      await until('the end of the run', () => page.evaluate(() => window.fourierPage.run.exitCode === 0));
    } finally {
      await page.close();
    }
  });

  test('forced colours: the terminal, the reading view and the picture keep their edges', async () => {
    for (const contextOptions of [{}, kPhone]) {
      const { page } = await OpenPage([], { ...contextOptions, forcedColors: 'active' });
      try {
        await until(kAskL, async () => TextEnds(await PageText(page), kAskL));
        const edges = await page.evaluate(() => ['#terminal', '#reading', '#picture']
          .map((what) => document.querySelector(what))
          .filter((element) => element.offsetParent !== null || element.id === 'picture')
          .map((element) => [element.id, getComputedStyle(element).borderTopStyle]));
        assert.ok(edges.length >= 2, JSON.stringify(edges));
        for (const [id, style] of edges) assert.equal(style, 'solid', `${id}'s edge`);
      } finally {
        await page.close();
      }
    }
  });
});

// Lean: the page's own script and style minified, each with a source map that leads back to
// every line of its source.
describe('the page\'s files minified', () => {
  // The source lines a map's segments point to (its mappings in base-64 VLQ).
  function MappedLines(mappings) {
    const kDigits = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
    const lines = new Set();
    let sourceLine = 0;
    for (const group of mappings.split(';')) {
      for (const segment of group.split(',').filter(Boolean)) {
        const values = [];
        let value = 0;
        let shift = 0;
        for (const character of segment) {
          const digit = kDigits.indexOf(character);
          assert.ok(digit >= 0, `a base-64 digit: ${character}`);
          value += (digit & 31) << shift;
          shift += 5;
          if ((digit & 32) === 0) {
            values.push(value & 1 ? -(value >> 1) : value >> 1);
            value = 0;
            shift = 0;
          }
        }
        assert.ok([1, 4, 5].includes(values.length), `a segment of 1, 4 or 5 values: ${segment}`);
        if (values.length >= 4) {
          sourceLine += values[2];
          lines.add(sourceLine);
        }
      }
    }
    return lines;
  }

  test('page.js and page.css minified, their source maps valid', async () => {
    const page = await (await fetch(address)).text();
    for (const [pattern, source] of [[/page\.[0-9a-f]{16}\.js/u, 'page.js'], [/page\.[0-9a-f]{16}\.css/u, 'page.css']]) {
      const name = page.match(pattern)?.[0];
      assert.ok(name, `${source} in index.html`);
      const original = readFileSync(join(kRoot, 'platform/web', source), 'utf8');
      const minified = await (await fetch(`${address}${name}`)).text();
      assert.ok(minified.length < 0.7 * original.length, `${source}: ${minified.length} of ${original.length} bytes`);
      const pointer = minified.trimEnd().split('\n').at(-1).match(/sourceMappingURL=(\S+?)(?: \*\/)?$/u)?.[1];
      assert.equal(pointer, `${name}.map`, `${source}: the map's name`);
      const response = await fetch(`${address}${pointer}`);
      assert.equal(response.status, 200);
      const map = await response.json();
      assert.equal(map.version, 3);
      assert.deepEqual(map.sources, [source]);
      assert.equal(map.sourcesContent[0], original, `${source}: the source inside its map`);
      const lines = MappedLines(map.mappings);
      const sourceLines = original.split('\n').length;
      assert.ok([...lines].every((line) => line >= 0 && line < sourceLines), `${source}: lines within the source`);
      assert.ok(lines.size > 0.3 * sourceLines, `${source}: ${lines.size} of ${sourceLines} lines mapped`);
    }
  });
});

// The native program's finished pictures for the options and the answers, in base64 by name.
function NativePictures(options, answers) {
  const directory = mkdtempSync(join(tmpdir(), 'fourier-function-test-'));
  try {
    const run = spawnSync(kNative, [...options, `--save-pictures=${directory}`], {
      input: answers,
      env: { ...process.env, LANG: 'C.UTF-8', LC_ALL: 'C.UTF-8', FOURIER_DISPLAY: 'none' },
    });
    assert.equal(run.status, 0, `the native run with ${options.join(' ')}`);
    return new Map(readdirSync(directory).map((name) =>
      [name, readFileSync(join(directory, name)).toString('base64')]));
  } finally {
    rmSync(directory, { recursive: true, force: true });
  }
}

describe('the function in the page', () => {
  test('?function=triangle: the native program\'s canvas, the texts name it; the menu beside "Run again" runs the next one', async () => {
    const triangle = NativePictures(['--function=triangle'], '1\n7\n1');
    const parabola = NativePictures(['--function=parabola'], '1\n7\n1');
    const step = NativePictures([], '1\n7\n1');
    assert.notEqual(triangle.get('picture-all.png'), step.get('picture-all.png'));
    const { page } = await OpenPage(['--function=triangle', '--l=1', '--n=7', '--mode=1']);
    try {
      await WaitForDescription(page, 7);
      await AssertCanvasIs(page, triangle.get('picture-all.png'), 'the triangle');
      assert.match(await PictureName(page), /img "Треугольная функция f и S_0 … S_7 на \(−1, 1\);/u);
      await until('the curve\'s details', async () => /^S_7\(0\) = \d\.\d\d\.$/u.test(
        await page.textContent('#picture-details')));
      await until('the end of the run', () => page.evaluate(() => window.fourierPage.run.exitCode !== null));
      assert.equal(await page.evaluate(() => window.fourierPage.run.exitCode), 0);
      assert.ok(await page.isVisible('#function-choice'), 'the menu with Run again');
      assert.equal(await page.inputValue('#function-choice'), 'triangle', '?function= chose it');
      assert.equal(await page.textContent('label[for="function-choice"]'), 'функция');
      await page.selectOption('#function-choice', 'parabola');
      await page.click('#again');
      // "Run again" waits at the first prompt: the answers typed as a student types them.
      await page.focus('#terminal textarea');
      for (const [prompt, keys] of [[kAskL, '1\r'], [kAskN, '7\r'], [kAskMode, '1']]) {
        await until(`"${prompt}"`, async () => (await PageText(page)).includes(prompt));
        await TypeInPage(page, keys);
      }
      await WaitForDescription(page, 7);
      await AssertCanvasIs(page, parabola.get('picture-all.png'), 'the parabola from the menu');
      assert.match(await PictureName(page), /img "Парабола f и S_0 … S_7 на \(−1, 1\);/u);
      // The link of the screen names the function of this run, not the link's.
      await until('the end of the run', () => page.evaluate(() => window.fourierPage.run.exitCode !== null));
      await page.click('#copy-link');
      await until('the link', async () => (await page.getAttribute('#share-link', 'href'))?.includes('l='));
      assert.equal(await page.getAttribute('#share-link', 'href'), `${address}?function=parabola&l=1&n=7&mode=1`);
    } finally {
      await page.close();
    }
  });

  test('the menu in English, the step by default, and a name the program does not know told as a usage error', async () => {
    const { page } = await OpenPage(['--lang=en', '--l=1', '--n=3', '--mode=1']);
    try {
      await WaitForDescription(page, 3);
      assert.match(await PictureName(page), /img "The step function f and S_0 … S_3 on \(−1, 1\);/u);
      await until('the end of the run', () => page.evaluate(() => window.fourierPage.run.exitCode !== null));
      assert.equal(await page.inputValue('#function-choice'), 'step');
      assert.equal(await page.textContent('label[for="function-choice"]'), 'function');
      assert.equal(await page.textContent('#function-choice option[value="sawtooth"]'), 'sawtooth: x/l');
      assert.deepEqual(await AxeViolations(page), [], 'axe-core with the menu shown');
    } finally {
      await page.close();
    }
    const unknown = await OpenPage(['--function=square', '--l=1']);
    try {
      await until('the end of the run', () => unknown.page.evaluate(() => window.fourierPage.run.exitCode !== null));
      assert.equal(await unknown.page.evaluate(() => window.fourierPage.run.exitCode), 2);
      assert.ok((await PageText(unknown.page)).includes('unknown function \'square\''));
    } finally {
      await unknown.page.close();
    }
  });
  test('the spectrum\'s words start at k = 0 for an even function (a0\'s bar), at 1 for an odd one', async () => {
    for (const [name, from] of [['triangle', 0], ['pulse', 0], ['parabola', 0], ['sawtooth', 1], ['step', 1]]) {
      const { page } = await OpenPage(['--lang=en', '--explore', `--function=${name}`, '--l=1', '--n=3', '--mode=1']);
      try {
        await WaitForExplored(page, 3);
        await page.click('#spectrum');
        await WaitForExplored(page, 3, true);
        assert.match(await PictureName(page), new RegExp(`img "The spectrum of the coefficients a_k and b_k on \\(−1, 1\\), k = ${from} … 3, order 3 marked;`, 'u'), name);
      } finally {
        await page.close();
      }
    }
  });
});

// The page's own texts in each language the site ships (its menu's, so a new catalogue joins by
// itself), against the catalogues read here from the .po files: the entries of the context
// "page", whose sources are the Russian texts of the page.
const kPoDir = join(kRoot, 'po');

// A .po file's entries: context (null for none), source, translation, whether fuzzy; a plural
// entry's plural source and its forms too (its translation the first form).
function ReadPo(path) {
  const entries = [];
  let entry = null;
  let field = null;
  const begin = () => {
    entry = { context: null, source: '', translation: '', plural: null, forms: null, fuzzy: false, done: false };
    entries.push(entry);
  };
  for (const line of readFileSync(path, 'utf8').split('\n')) {
    const keyword = line.match(/^(msgctxt|msgid|msgid_plural|msgstr)(?:\[(\d+)\])?\s+(".*")\s*$/u);
    if (line.startsWith('#')) {
      if (!entry || entry.done) begin();
      if (/^#,.*\bfuzzy\b/u.test(line)) entry.fuzzy = true;
    } else if (keyword) {
      if (!entry || (entry.done && keyword[1] !== 'msgstr')) begin();
      const value = JSON.parse(keyword[3]);
      if (keyword[2] !== undefined) {
        entry.forms ??= [];
        entry.forms[Number(keyword[2])] = value;
        field = { forms: entry.forms, at: Number(keyword[2]) };
      } else {
        field = { msgctxt: 'context', msgid: 'source', msgid_plural: 'plural', msgstr: 'translation' }[keyword[1]];
        entry[field] = value;
      }
      if (keyword[1] === 'msgstr') entry.done = true;
    } else if (line.startsWith('"')) {
      if (typeof field === 'string') entry[field] += JSON.parse(line);
      else field.forms[field.at] += JSON.parse(line);
    }
  }
  for (const e of entries) if (e.forms) e.translation = e.forms[0];
  return entries;
}

// The page's texts of a language: translation by source (Russian: each source itself).
function PageCatalogue(code) {
  const page = (entries) => entries.filter((e) => e.context === 'page' && !e.fuzzy && e.translation !== '');
  if (code === 'ru') {
    return new Map(page(ReadPo(join(kPoDir, 'en.po'))).map((e) => [e.source, e.source]));
  }
  return new Map(page(ReadPo(join(kPoDir, `${code}.po`))).map((e) => [e.source, e.translation]));
}

// The program's own translation of a source (its entries without a context).
function ProgramText(code, source) {
  if (code === 'ru') return source;
  return ReadPo(join(kPoDir, `${code}.po`)).find((e) => e.context === null && e.source === source)?.translation;
}

// The languages of the site's menu: code and own name, Russian first.
function SiteLanguages() {
  const html = readFileSync(join(kSite, 'index.html'), 'utf8');
  const menu = html.match(/<select id="language">(.*?)<\/select>/su)[1];
  return [...menu.matchAll(/<option value="([^"]+)"[^>]*>([^<]+)<\/option>/gu)]
    .map(([, code, name]) => ({ code, name }));
}

const kFirstPrompt = 'Задайте интервал (-l,l). Введите число l. ';
const kListingHeader = 'Ряд Фурье: ';

// A template's placeholders filled in (each {name} once, values with braces left alone).
function Fill(template, values) {
  return template.replace(/\{(\w+)\}/gu, (mark, name) => (Object.hasOwn(values, name) ? values[name] : mark));
}

// The values of a text that a Russian template made, or null: each placeholder as a group (a
// name seen again must be the same text).
function ValuesIn(template, text) {
  const seen = new Set();
  const pattern = template.split(/(\{\w+\})/u).map((part) => {
    const name = part.match(/^\{(\w+)\}$/u)?.[1];
    if (!name) return part.replace(/[.*+?^${}()|[\]\\]/gu, '\\$&');
    if (seen.has(name)) return `\\k<${name}>`;
    seen.add(name);
    return `(?<${name}>.+?)`;
  }).join('');
  return text.match(new RegExp(`^${pattern}$`, 'u'))?.groups ?? (seen.size === 0 && template === text ? {} : null);
}

// The page's own texts, in document order: its text nodes and text attributes, the document's
// title, the terminal's input name; not the program's text (the terminal, its transcript and
// reading view), nor the languages' own names in the menu.
async function OwnTexts(page) {
  return page.evaluate(() => {
    const programs = '#terminal, #transcript, #reading, #language';
    const texts = [['title', document.title]];
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      if (node.parentElement.closest(programs) || node.nodeValue.trim() === '') continue;
      texts.push([node.parentElement.id || node.parentElement.tagName, node.nodeValue.trim()]);
    }
    for (const element of document.querySelectorAll('*')) {
      if (element.closest(programs)) continue;
      for (const name of ['content', 'aria-label', 'aria-valuetext', 'title', 'alt', 'placeholder']) {
        const value = element.getAttribute(name);
        if (value !== null && value !== '' && !(element.tagName === 'LINK')) texts.push([`${element.tagName}@${name}`, value]);
      }
    }
    texts.push(['terminal input', document.querySelector('#terminal textarea').getAttribute('aria-label')]);
    return texts;
  });
}

// The Russian page's text as the language's catalogue gives it: the source itself translated, or
// a template that makes it, translated and filled with its values (a value that is itself one of
// the page's texts, such as a function's name or an exit's reason, translated too). Several
// templates may make a text: each rendering is a candidate. A text no template makes, with no
// Cyrillic letter in it (a number, a key's name), stays as it is; one with a Cyrillic letter has
// no candidate.
function Renderings(russian, catalogue, extra) {
  const found = [];
  for (const [source, translation] of catalogue) {
    const values = ValuesIn(source, russian);
    if (!values) continue;
    const translated = Object.fromEntries(Object.entries(values)
      .map(([name, value]) => [name, catalogue.get(value) ?? value]));
    found.push(Fill(translation, { ...extra, ...translated }));
  }
  if (found.length === 0 && !/[\u0400-\u04ff]/u.test(russian)) found.push(russian);
  return found;
}

// The page's text with a count, its Russian forms (one, few, many), and the index of the form a
// count takes by each language's grammar (as its school books put it, not read from a header).
const kListingSummary = ['Ряд из {count} строки коэффициентов — таблица под терминалом.',
  'Ряд из {count} строк коэффициентов — таблица под терминалом.',
  'Ряд из {count} строк коэффициентов — таблица под терминалом.'];
const Few = (n) => [2, 3, 4].includes(n % 10) && ![12, 13, 14].includes(n % 100);
const EastSlavic = (n) => (n % 10 === 1 && n % 100 !== 11 ? 0 : Few(n) ? 1 : 2);
const kPluralRules = {
  ru: EastSlavic,
  uk: EastSlavic,
  pl: (n) => (n === 1 ? 0 : Few(n) ? 1 : 2),
  cs: (n) => (n === 1 ? 0 : n >= 2 && n <= 4 ? 1 : 2),
  fr: (n) => (n === 0 || n === 1 ? 0 : 1),
  en: (n) => (n === 1 ? 0 : 1),
  de: (n) => (n === 1 ? 0 : 1),
};
const kCounts = [1, 2, 5, 11, 21, 22, 25, 101, 111];

// The forms of the text with a count in a language: Russian's the page's, the others' read from
// the .po file's plural entry, with the number of forms its header gives.
function SummaryForms(code) {
  if (code === 'ru') return { forms: kListingSummary, count: 3 };
  const entries = ReadPo(join(kPoDir, `${code}.po`));
  const entry = entries.find((e) => e.context === 'page' && e.source === kListingSummary[0]);
  assert.equal(entry?.plural, kListingSummary[2], `${code}: a plural entry`);
  const header = entries.find((e) => e.source === '' && e.context === null).translation;
  return { forms: entry.forms, count: Number(header.match(/nplurals=(\d+)/u)[1]) };
}

describe('the page in each of its languages', () => {
  const languages = SiteLanguages();
  const link = ['--l=1', '--n=3', '--mode=1'];

  test('the site offers Russian first and every catalogue, and every catalogue has each of the page\'s texts', () => {
    const shipped = readdirSync(kPoDir).filter((name) => name.endsWith('.po')).map((name) => name.slice(0, -3));
    assert.deepEqual(languages.map(({ code }) => code), ['ru', ...shipped.sort()]);
    assert.equal(languages[0].name, 'Русский');
    const sources = new Set(shipped.flatMap((code) => [...PageCatalogue(code).keys()]));
    assert.ok(sources.size > 50, 'the page\'s texts are catalogued');
    for (const code of shipped) {
      const catalogue = PageCatalogue(code);
      assert.deepEqual([...sources].filter((source) => !catalogue.has(source)), [], `${code}: the texts it lacks`);
    }
  });

  // A run of the link's answers to its end in the page in the language, its picture described.
  async function RunIn(page, code) {
    const query = [`lang=${code}`, ...link.map((option) => option.slice(2))].join('&');
    await page.goto(`${address}?${query}`);
    await until('the end of the run', () => page.evaluate(() => window.fourierPage.run.exitCode !== null));
    await WaitForDescription(page, 3);
  }

  test('in each language: lang, the heading and buttons, every own text from its catalogue; the program speaks it; axe', async () => {
    const { page } = await OpenPage();
    try {
      await RunIn(page, 'ru');
      const russian = await OwnTexts(page);
      for (const { code } of languages) {
        const catalogue = PageCatalogue(code);
        await RunIn(page, code);
        assert.equal(await page.getAttribute('html', 'lang'), code);
        assert.equal(await page.inputValue('#language'), code, `${code}: the menu shows the language`);
        const heading = catalogue.get('Ряд Фурье ступенчатой функции');
        assert.equal(await page.textContent('h1'), heading, code);
        assert.equal(await page.title(), heading, code);
        for (const [selector, source] of [['#again', 'Запустить снова'], ['#copy-link', 'Копировать ссылку'],
          ['#full-screen', 'Во весь экран'], ['label[for="language"]', 'Язык']]) {
          assert.equal(await page.textContent(selector), catalogue.get(source), `${code}: ${selector}`);
        }
        assert.equal(await page.textContent('#status'),
          Fill(catalogue.get('Программа завершилась с кодом выхода {code}.'), { code: '0' }), `${code}: the status`);
        // Every text of the page in its place is the Russian one's in this language.
        const shown = await OwnTexts(page);
        assert.equal(shown.length, russian.length, `${code}: as many texts as the Russian page has`);
        const functionName = catalogue.get('Ступенчатая функция');
        for (let i = 0; i < russian.length; ++i) {
          const [where, text] = russian[i];
          assert.equal(shown[i][0], where, `${code}: the texts in the same places`);
          const candidates = Renderings(text, catalogue, { function: functionName });
          assert.ok(candidates.includes(shown[i][1]),
            `${code}, ${where}: "${shown[i][1]}" is not the catalogue's "${text}" (${candidates.join(' | ')})`);
        }
        const cyrillic = /[\u0400-\u04ff]/u;
        if (![...catalogue.values()].some((translation) => cyrillic.test(translation))) {
          assert.deepEqual(shown.filter(([, text]) => cyrillic.test(text)), [], `${code}: no Russian left`);
        }
        // The program got --lang=CODE: its listing's header is the catalogue's.
        assert.ok((await PageText(page)).startsWith(ProgramText(code, kListingHeader).trim()), `${code}: the dialogue`);
        assert.deepEqual(await AxeViolations(page), [], `${code}: axe-core`);
        // The QR code of the link of the screen, its text alternative in the language.
        await page.click('#copy-link');
        await until(`${code}: the QR code`, () => page.isVisible('#share-code'));
        assert.equal(await page.getAttribute('#share-code', 'aria-label'),
          Fill(catalogue.get('QR-код ссылки: {link}'), { link: await page.textContent('#share-link') }), `${code}: the QR code`);
      }
    } finally {
      await page.close();
    }
  });

  test('a text with a count takes the form its language\'s grammar gives the count', async () => {
    const { page } = await OpenPage();
    try {
      for (const [code, rule] of Object.entries(kPluralRules)) {
        const { forms, count } = SummaryForms(code);
        assert.equal(forms.length, count, `${code}: as many forms as its plural forms`);
        assert.equal(new Set(kCounts.map(rule)).size, count, `${code}: the counts take every form`);
        const shown = await page.evaluate(([language, source, counts]) => counts.map((n) =>
          [FourierPagePlurals[language](n), FourierPageTexts[language]?.[source]]), [code, kListingSummary[0], kCounts]);
        for (const [i, n] of kCounts.entries()) {
          assert.equal(shown[i][0], rule(n), `${code}: the form of ${n}`);
          if (code !== 'ru') assert.deepEqual(shown[i][1], forms, `${code}: the catalogue's forms`);
        }
      }
      // In the page: the listings of 21, 22 and 25 lines (n = 20, 21, 24) heard in each form.
      for (const [code, rule] of Object.entries(kPluralRules)) {
        const { forms } = SummaryForms(code);
        for (const n of [20, 21, 24]) {
          await page.goto(`${address}?lang=${code}&l=1&n=${n}&mode=q`);
          const wanted = Fill(forms[rule(n + 1)], { count: String(n + 1) });
          await until(`${code}, n = ${n}: "${wanted}"`, () => page.$$eval('#transcript p',
            (ps, text) => ps.some((p) => p.textContent === text), wanted));
        }
      }
    } finally {
      await page.close();
    }
  });

  // What escaped the program that is not an Error (a C++ exception's address) reaches the page
  // as the runtime's quit does: the run given it at its first prompt.
  test('the page\'s own line when a run stops, "fourier: " and its words in the language', async () => {
    const { page } = await OpenPage();
    try {
      for (const { code } of languages) {
        const catalogue = PageCatalogue(code);
        await page.goto(`${address}?lang=${code}`);
        await until(`${code}: the first prompt`, async () => TextEnds(await PageText(page), ProgramText(code, kFirstPrompt).trim()));
        await page.evaluate(() => window.fourierPage.run.stopped(0x1234));
        const wanted = `fourier: ${Fill(catalogue.get('выполнение прервано: {what}'), { what: catalogue.get('неперехваченное исключение') })}`;
        await until(`${code}: "${wanted}"`, async () => TrimLines((await PageText(page)).split('\n')).at(-1) === wanted);
        assert.equal(await page.evaluate(() => window.fourierPage.run.exitCode), 134, `${code}: the run ended`);
      }
    } finally {
      await page.close();
    }
  });

  test('?lang=auto follows the browser\'s languages where the page has one, else Russian', async () => {
    const codes = languages.map(({ code }) => code);
    const cases = [['pl', 'pl'], ['de-AT', 'de'], ['en-GB', 'en'], ['ja', 'ru']]
      .map(([locale, wanted]) => [locale, codes.includes(wanted) ? wanted : 'ru']);
    for (const [locale, wanted] of cases) {
      const { page } = await OpenPage(['--lang=auto'], { locale });
      try {
        assert.equal(await page.getAttribute('html', 'lang'), wanted, locale);
        assert.equal(await page.textContent('h1'), PageCatalogue(wanted).get('Ряд Фурье ступенчатой функции'), locale);
        const prompt = ProgramText(wanted, kFirstPrompt).trim();
        await until(`${locale}: the first prompt`, async () => TextEnds(await PageText(page), prompt));
      } finally {
        await page.close();
      }
    }
  });

  test('the menu reloads the page in its choice, the address kept, and the device remembers it', async () => {
    const other = languages.find(({ code }) => code !== 'ru').code;
    const catalogue = PageCatalogue(other);
    const context = await browser.newContext({ serviceWorkers: 'block' });
    try {
      const page = await context.newPage();
      await page.goto(`${address}?l=1&explore`);
      assert.equal(await page.getAttribute('html', 'lang'), 'ru');
      assert.equal(await page.locator('#language').getAttribute('id'), await page.getAttribute('label[for="language"]', 'for'));
      await Promise.all([page.waitForURL(`${address}?lang=${other}&l=1&explore`), page.selectOption('#language', other)]);
      assert.equal(await page.getAttribute('html', 'lang'), other);
      assert.equal(await page.textContent('h1'), catalogue.get('Ряд Фурье ступенчатой функции'));
      // Without ?lang= the choice holds, for the page and the program, and the link of the screen
      // names it; an address's ?lang= still rules.
      await page.goto(address);
      assert.equal(await page.getAttribute('html', 'lang'), other);
      await until('the first prompt', async () =>
        TextEnds(await PageText(page), ProgramText(other, kFirstPrompt).trim()));
      await page.click('#copy-link');
      assert.equal(await page.textContent('#share-link'), `${address}?lang=${other}`);
      await page.goto(`${address}?lang=ru`);
      assert.equal(await page.getAttribute('html', 'lang'), 'ru');
      await until('the Russian prompt', async () => TextEnds(await PageText(page), kAskL));
      await Promise.all([page.waitForURL(`${address}?lang=ru`), page.selectOption('#language', 'ru')]);
      await page.goto(address);
      assert.equal(await page.getAttribute('html', 'lang'), 'ru');
      assert.equal(await page.textContent('h1'), 'Ряд Фурье ступенчатой функции');
    } finally {
      await context.close();
    }
  });
});
