// The page's server (platform/web/serve.mjs) against a small folder of its own: it survives and
// refuses what it cannot read, keeps to its folder whatever the links in it say, answers
// conditional requests, sends the compressed forms the client takes, lets files named by their
// content be kept, sends its safety headers with every answer, and closes every file it sends
// however the client goes.
//
// Usage: node --test tests/web/server_test.mjs
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, rmSync, symlinkSync, utimesSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { connect } from 'node:net';
import { brotliCompressSync, brotliDecompressSync, gunzipSync, gzipSync } from 'node:zlib';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { kContentSecurityPolicy, serve } from '../../platform/web/serve.mjs';

const kRoot = resolve(import.meta.dirname, '../..');

// One request as it is written (no client-side checks of the path); resolves to the status,
// the headers and the body.
function Get(address, path, { method = 'GET', headers = {} } = {}) {
  const { hostname, port } = new URL(address);
  return new Promise((done, fail) => {
    const sent = request({ hostname, port, path, method, headers }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => done({
        status: response.statusCode,
        headers: response.headers,
        bytes: Buffer.concat(chunks),
        body: Buffer.concat(chunks).toString('utf8'),
      }));
    });
    sent.on('error', fail);
    sent.end();
  });
}

const kNamed = 'page.0123456789abcdef.js';
const kScript = Buffer.from('console.log("the page");\n'.repeat(50));

describe('the page\'s server', () => {
  let top;
  let server;
  let address;

  // top/site is served; top/secret.txt lies beside it, and top/site-private (a name that begins
  // with the site's), reached by links from inside.
  before(async () => {
    top = mkdtempSync(join(tmpdir(), 'fourier-serve-test-'));
    const site = join(top, 'site');
    mkdirSync(join(site, 'sub'), { recursive: true });
    writeFileSync(join(site, 'index.html'), '<!doctype html><title>t</title>\n');
    writeFileSync(join(site, 'page.js'), 'void 0;\n');
    writeFileSync(join(site, 'sub', 'index.html'), 'sub\n');
    writeFileSync(join(top, 'secret.txt'), 'outside\n');
    mkdirSync(join(top, 'site-private'));
    writeFileSync(join(top, 'site-private', 'secret.txt'), 'outside\n');
    utimesSync(join(site, 'page.js'), new Date('2024-01-02T03:04:05Z'), new Date('2024-01-02T03:04:05Z'));
    symlinkSync(join(top, 'secret.txt'), join(site, 'out-file.txt'));
    symlinkSync(top, join(site, 'out-folder'));
    symlinkSync('../secret.txt', join(site, 'out-relative.txt'));
    symlinkSync('page.js', join(site, 'in-link.js'));
    symlinkSync('../site-private', join(site, 'private-folder'));
    symlinkSync(join(top, 'site-private', 'secret.txt'), join(site, 'private-file.txt'));
    ({ server, address } = await serve(site));
  });
  after(() => {
    server?.close();
    rmSync(top, { recursive: true, force: true });
  });

  test('a path that does not decode is a bad request, and the server answers on', async () => {
    for (const path of ['/%', '/%E0%A4%A', '/%zz', '/a%00b']) {
      const answer = await Get(address, path);
      assert.equal(answer.status, 400, path);
    }
    assert.equal((await Get(address, '/')).status, 200, 'the server still answers');
  });

  test('nothing outside the folder, however the path or a link leads there', async () => {
    const cases = [
      ['/out-file.txt', 404],
      ['/out-relative.txt', 404],
      ['/out-folder/secret.txt', 404],
      ['/../secret.txt', 404],
      ['/..%2fsecret.txt', 404],
      ['/%2e%2e/secret.txt', 404],
      // a sibling folder whose name begins with the site folder's
      ['/private-folder/secret.txt', 404],
      ['/private-file.txt', 404],
      ['/../site-private/secret.txt', 404],
      ['/missing.js', 404],
      ['/sub', 404],  // a folder is not a file
      ['/sub/', 200],
      ['/in-link.js', 200],  // a link that stays inside is followed
    ];
    for (const [path, status] of cases) {
      const answer = await Get(address, path);
      assert.equal(answer.status, status, path);
      assert.doesNotMatch(answer.body, /outside/u, path);
    }
  });

  test('a conditional request for an unchanged file is answered 304, a changed one 200', async () => {
    const first = await Get(address, '/page.js');
    assert.equal(first.status, 200);
    assert.equal(first.body, 'void 0;\n');
    const { etag } = first.headers;
    assert.match(etag, /^"[^"]+"$/u);
    assert.equal(first.headers['last-modified'], 'Tue, 02 Jan 2024 03:04:05 GMT');
    const cases = [
      [{ 'If-None-Match': etag }, 304],
      [{ 'If-None-Match': `"other", W/${etag}` }, 304],
      [{ 'If-None-Match': '*' }, 304],
      [{ 'If-None-Match': '"other"' }, 200],
      [{ 'If-Modified-Since': 'Tue, 02 Jan 2024 03:04:05 GMT' }, 304],
      [{ 'If-Modified-Since': 'Wed, 03 Jan 2024 00:00:00 GMT' }, 304],
      [{ 'If-Modified-Since': 'Tue, 02 Jan 2024 03:04:04 GMT' }, 200],
      [{ 'If-Modified-Since': 'not a date' }, 200],
      // If-None-Match decides when both are there
      [{ 'If-None-Match': '"other"', 'If-Modified-Since': 'Wed, 03 Jan 2024 00:00:00 GMT' }, 200],
    ];
    for (const [headers, status] of cases) {
      const answer = await Get(address, '/page.js', { headers });
      assert.equal(answer.status, status, JSON.stringify(headers));
      assert.equal(answer.body, status === 304 ? '' : 'void 0;\n', JSON.stringify(headers));
      if (status === 304) assert.equal(answer.headers.etag, etag);
    }
  });

  test('every answer forbids sniffing and carries the policy; HEAD has no body; POST is refused', async () => {
    const answers = [
      ['/', 'GET', 200],
      ['/page.js', 'HEAD', 200],
      ['/missing', 'GET', 404],
      ['/%', 'GET', 400],
      ['/', 'POST', 405],
    ];
    for (const [path, method, status] of answers) {
      const answer = await Get(address, path, { method });
      assert.equal(answer.status, status, `${method} ${path}`);
      assert.equal(answer.headers['x-content-type-options'], 'nosniff', `${method} ${path}`);
      assert.equal(answer.headers['content-security-policy'], kContentSecurityPolicy);
    }
    const head = await Get(address, '/page.js', { method: 'HEAD' });
    assert.equal(head.body, '');
    assert.equal(head.headers['content-length'], '8');
    assert.equal(head.headers['content-type'], 'text/javascript; charset=utf-8');
    assert.match(kContentSecurityPolicy, /script-src 'self' 'wasm-unsafe-eval'(;|$)/u);
    assert.match(kContentSecurityPolicy, /object-src 'none'/u);
  });
});

describe('the page\'s server and compression', () => {
  let top;
  let server;
  let address;

  // A content-named script with its compressed forms, as the build makes them.
  before(async () => {
    top = mkdtempSync(join(tmpdir(), 'fourier-serve-test-'));
    writeFileSync(join(top, 'index.html'), '<!doctype html><title>t</title>\n');
    writeFileSync(join(top, kNamed), kScript);
    writeFileSync(join(top, `${kNamed}.gz`), gzipSync(kScript));
    writeFileSync(join(top, `${kNamed}.br`), brotliCompressSync(kScript));
    writeFileSync(join(top, 'only-gzip.css'), 'a {}\n');
    writeFileSync(join(top, 'only-gzip.css.gz'), gzipSync('a {}\n'));
    // changed after its compressed forms were made
    writeFileSync(join(top, 'edited.js'), 'void 1;\n');
    writeFileSync(join(top, 'edited.js.br'), brotliCompressSync('void 0;\n'));
    utimesSync(join(top, 'edited.js.br'), new Date('2024-01-01T00:00:00Z'), new Date('2024-01-01T00:00:00Z'));
    ({ server, address } = await serve(top));
  });
  after(() => {
    server?.close();
    rmSync(top, { recursive: true, force: true });
  });

  test('the best compressed form the client takes, and the file itself for the others', async () => {
    const decoded = { br: brotliDecompressSync, gzip: gunzipSync, none: (bytes) => bytes };
    const cases = [
      [`/${kNamed}`, 'gzip, deflate, br', 'br'],
      [`/${kNamed}`, 'br;q=0, gzip', 'gzip'],
      [`/${kNamed}`, 'gzip;q=0.5', 'gzip'],
      [`/${kNamed}`, '*', 'br'],
      [`/${kNamed}`, 'identity', 'none'],
      // a coding refused by name is not taken through '*'; the weights decide
      [`/${kNamed}`, 'gzip;q=0, br;q=0, *', 'none'],
      [`/${kNamed}`, 'br;q=0, *', 'gzip'],
      [`/${kNamed}`, '*, br;q=0', 'gzip'],
      [`/${kNamed}`, 'gzip, *;q=0', 'gzip'],
      [`/${kNamed}`, '*;q=0', 'none'],
      [`/${kNamed}`, 'br;q=0.5, gzip', 'gzip'],
      [`/${kNamed}`, 'br;q=0.2, gzip;q=0.8', 'gzip'],
      [`/${kNamed}`, 'gzip;q=0.8, br;q=0.8', 'br'],  // equal weights: the better compression
      [`/${kNamed}`, 'gzip, *;q=0.5', 'gzip'],  // br only through '*', weighed less
      [`/${kNamed}`, 'BR; Q=0.9, GZIP;q=0.1', 'br'],
      [`/${kNamed}`, 'br;q=0.000, gzip;q=0.001', 'gzip'],
      [`/${kNamed}`, 'br;q=x, gzip', 'gzip'],  // a weight that is not a number refuses
      ['/only-gzip.css', 'br, gzip;q=0.1', 'gzip'],  // the next best where the best is missing
      ['/only-gzip.css', 'br, gzip;q=0', 'none'],
      [`/${kNamed}`, undefined, 'none'],
      ['/only-gzip.css', 'br, gzip', 'gzip'],
      ['/only-gzip.css', 'br', 'none'],
      ['/index.html', 'br, gzip', 'none'],  // no compressed form beside it
      ['/edited.js', 'br', 'none'],  // its compressed form is older
    ];
    const contents = {
      [`/${kNamed}`]: kScript,
      '/only-gzip.css': Buffer.from('a {}\n'),
      '/index.html': Buffer.from('<!doctype html><title>t</title>\n'),
      '/edited.js': Buffer.from('void 1;\n'),
    };
    const etags = new Map();
    for (const [path, accept, encoding] of cases) {
      const name = `${path} for ${accept}`;
      const answer = await Get(address, path, { headers: accept ? { 'Accept-Encoding': accept } : {} });
      assert.equal(answer.status, 200, name);
      assert.equal(answer.headers['content-encoding'], encoding === 'none' ? undefined : encoding, name);
      assert.equal(answer.headers.vary, 'Accept-Encoding', name);
      assert.equal(answer.headers['content-length'], String(answer.bytes.length), name);
      assert.deepEqual(decoded[encoding](answer.bytes), contents[path], name);
      if (path === `/${kNamed}`) etags.set(encoding, answer.headers.etag);
    }
    assert.equal(new Set(etags.values()).size, 3, 'each form has a validator of its own');
    const again = await Get(address, `/${kNamed}`,
      { headers: { 'Accept-Encoding': 'br', 'If-None-Match': etags.get('br') } });
    assert.equal(again.status, 304);
  });

  test('a file named by its content is kept for a year, the page itself is checked each time', async () => {
    const named = await Get(address, `/${kNamed}`);
    assert.equal(named.headers['cache-control'], 'public, max-age=31536000, immutable');
    for (const path of ['/', '/index.html', '/only-gzip.css']) {
      assert.equal((await Get(address, path)).headers['cache-control'], 'no-cache', path);
    }
  });
});

// A GET over a connection of its own, closed as soon as the whole body is there (as curl does,
// or a tab closed).
function GetAndClose(port, path) {
  return new Promise((done, fail) => {
    const socket = connect(port, '127.0.0.1', () => {
      socket.write(`GET ${path} HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n`);
    });
    let received = Buffer.alloc(0);
    socket.on('data', (bytes) => {
      received = Buffer.concat([received, bytes]);
      const headEnd = received.indexOf('\r\n\r\n');
      if (headEnd < 0) return;
      const length = Number(/^content-length: *(\d+)/imu.exec(received.subarray(0, headEnd))?.[1]);
      if (received.length >= headEnd + 4 + length) {
        socket.destroy();
        done(received.subarray(0, headEnd).toString('latin1'));
      }
    });
    socket.on('error', fail);
  });
}

describe('the page\'s server and its open files', () => {
  let top;
  let child;
  let port;

  // The server as scripts/web starts it, in a process of its own: its descriptors are its alone.
  before(async () => {
    top = mkdtempSync(join(tmpdir(), 'fourier-serve-test-'));
    writeFileSync(join(top, 'index.html'), '<!doctype html><title>t</title>\n');
    writeFileSync(join(top, 'program.wasm'), Buffer.alloc(3000, 7));
    const script = resolve(import.meta.dirname, '../../platform/web/serve.mjs');
    child = spawn(process.execPath, [script, top], { stdio: ['ignore', 'pipe', 'inherit'] });
    const address = await new Promise((done, fail) => {
      child.stdout.once('data', (text) => done(/http:\/\/\S+/u.exec(String(text))?.[0]));
      child.once('exit', (code) => fail(new Error(`the server ended with ${code}`)));
    });
    port = Number(new URL(address).port);
  });
  after(() => {
    child?.kill();
    rmSync(top, { recursive: true, force: true });
  });

  test('200 clients that close after the body leave no file open', async () => {
    const descriptors = () => readdirSync(`/proc/${child.pid}/fd`).length;
    // the count once the sockets of the clients gone are closed too (a moment after they go):
    // the same for a quarter of a second
    const settled = async () => {
      let [count, same] = [descriptors(), 0];
      for (const deadline = Date.now() + 5000; same < 5 && Date.now() < deadline; ) {
        await new Promise((done) => setTimeout(done, 50));
        const now = descriptors();
        [count, same] = [now, now === count ? same + 1 : 0];
      }
      return count;
    };
    await GetAndClose(port, '/');  // whatever the first answer opens for good
    const before = await settled();
    for (let i = 0; i < 200; ++i) {
      const head = await GetAndClose(port, i % 2 ? '/program.wasm' : '/');
      assert.match(head, /^HTTP\/1\.1 200 /u, `request ${i + 1}`);
    }
    assert.equal(await settled(), before, 'the server\'s open descriptors');
  });
});

// scripts/web --lan (serve.mjs FOLDER PORT --lan): bound to every address, it answers on the
// loopback one too, and prints the class's addresses with a QR code of the first (that of this
// machine alone when it is on no network) that zbarimg reads back.
describe('the page\'s server for a classroom', () => {
  // qrencode's UTF8 lines as a PGM picture, kScale pixels a module: each character is a column
  // of two modules, its drawn half light ('█' both, '▀' the upper, '▄' the lower, ' ' none).
  const kScale = 4;
  function QrPicture(lines) {
    const halves = { '█': [1, 1], '▀': [1, 0], '▄': [0, 1], ' ': [0, 0] };
    const rows = [];
    for (const line of lines) {
      const characters = [...line];
      rows.push(characters.map((c) => halves[c][0]), characters.map((c) => halves[c][1]));
    }
    const width = rows[0].length * kScale;
    const pixels = [];
    for (const row of rows) {
      const line = row.flatMap((light) => Array(kScale).fill(light ? 255 : 0));
      for (let i = 0; i < kScale; ++i) pixels.push(...line);
    }
    return Buffer.concat([Buffer.from(`P5 ${width} ${rows.length * kScale} 255\n`), Buffer.from(pixels)]);
  }

  test('--lan answers on loopback and prints a QR code of the printed address', async () => {
    const top = mkdtempSync(join(tmpdir(), 'fourier-lan-test-'));
    const site = join(top, 'site');
    mkdirSync(site);
    writeFileSync(join(site, 'index.html'), '<!doctype html><title>class</title>\n');
    const server = spawn(process.execPath, [join(kRoot, 'platform/web/serve.mjs'), site, '0', '--lan'],
      { stdio: ['ignore', 'pipe', 'inherit'] });
    try {
      let output = '';
      server.stdout.on('data', (bytes) => { output += bytes; });
      const deadline = Date.now() + 20000;
      while (!output.includes('Ctrl-C stops the server.')) {
        assert.ok(Date.now() < deadline, `the server's words: ${output}`);
        await new Promise((done) => setTimeout(done, 20));
      }
      const lines = output.split('\n');
      const loopback = lines[0].match(/^fourier's page: (http:\/\/127\.0\.0\.1:\d+\/) on this machine/u)?.[1];
      assert.ok(loopback, `the loopback address: ${lines[0]}`);
      const answer = await Get(loopback, '/');
      assert.equal(answer.status, 200);
      assert.match(answer.body, /<title>class<\/title>/u);
      const port = new URL(loopback).port;
      const printed = lines.map((line) => line.match(/^ {2}(http:\/\/[\d.]+:\d+\/)$/u)?.[1]).filter(Boolean);
      for (const each of printed) assert.equal(new URL(each).port, port, `${each}: the same port`);
      const code = lines.filter((line) => /^[█▀▄ ]+$/u.test(line) && line.includes('█'));
      assert.ok(code.length > 10, 'a QR code is printed');
      const picture = join(top, 'code.pgm');
      writeFileSync(picture, QrPicture(code));
      const read = spawnSync('zbarimg', ['--raw', '-q', picture], { encoding: 'utf8' });
      assert.equal(read.status, 0, `zbarimg: ${read.stderr}`);
      assert.equal(read.stdout.trim(), printed[0] ?? loopback, 'the QR code is the first address');
    } finally {
      server.kill();
      rmSync(top, { recursive: true, force: true });
    }
  });
});
