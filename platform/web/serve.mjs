// A static file server for the page's folder on 127.0.0.1, for trying the page, its tests and
// its benchmark; with --lan on the machine's own addresses too, for a classroom, each address
// printed with a QR code of the first (Debian's qrencode) for the students' phones.
// Usage: node platform/web/serve.mjs FOLDER [PORT] [--lan]   (PORT 0 or none: a free port)
//
// It answers GET and HEAD with the folder's files and nothing outside it (a symbolic link that
// leads out of the folder is not found), a request it cannot read with 400, and a conditional
// request for an unchanged file with 304. A file with a compressed form beside it (NAME.br,
// NAME.gz, made by the build, not older than the file) is sent in the form the client's
// Accept-Encoding weighs most (a coding it refuses by name is not taken through '*'). A file
// named by its content (name.0123456789abcdef.ext) may be kept for a year, any other is checked
// each time. A file's stream is closed however its answer ends. Every answer forbids type
// sniffing and carries the page's content security policy.
import { createReadStream } from 'node:fs';
import { realpath, stat } from 'node:fs/promises';
import { spawnSync } from 'node:child_process';
import { createServer } from 'node:http';
import { networkInterfaces } from 'node:os';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { pipeline } from 'node:stream';
import { pathToFileURL } from 'node:url';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.map': 'application/json',
};

// Scripts only from the site itself, WebAssembly compiled from them; no plug-ins, no framing.
// The terminal widget writes its colours and cell sizes into <style> elements, hence the inline
// style elements; style attributes in the markup are refused (the page has none).
export const kContentSecurityPolicy = [
  "default-src 'self'",
  "script-src 'self' 'wasm-unsafe-eval'",
  "style-src 'self' 'unsafe-inline'",
  "style-src-attr 'none'",
  "img-src 'self' data: blob:",
  "object-src 'none'",
  "base-uri 'none'",
  "form-action 'none'",
  "frame-ancestors 'none'",
].join('; ');

// The compressed forms looked for, the best compression first: the encoding and the suffix of
// its file.
const kEncodings = [['br', '.br'], ['gzip', '.gz']];
const kCompressible = new Set(['.html', '.js', '.css', '.wasm', '.json', '.webmanifest', '.map']);
const kContentNamed = /\.[0-9a-f]{16}\.[a-z]+$/u;

const kCommonHeaders = {
  'X-Content-Type-Options': 'nosniff',
  'Content-Security-Policy': kContentSecurityPolicy,
  'Referrer-Policy': 'no-referrer',
};

class HttpError extends Error {
  constructor(status, message) {
    super(message);
    this.status = status;
  }
}

// The path of the request as a file name relative to the folder ('/' is index.html); 400 for
// an address that is not one or a path that does not decode.
function RequestedPath(url) {
  let path;
  try {
    path = decodeURIComponent(new URL(url, 'http://127.0.0.1').pathname);
  } catch {
    throw new HttpError(400, 'bad request\n');
  }
  if (path.includes('\0')) throw new HttpError(400, 'bad request\n');
  return normalize(path.endsWith('/') ? `${path}index.html` : path);
}

// The file's real path, if it is a file inside the folder's real path once every link is
// followed; 404 otherwise.
async function FileInside(rootReal, path) {
  let real;
  try {
    real = await realpath(join(rootReal, path));
  } catch {
    throw new HttpError(404, 'not found\n');
  }
  const info = real.startsWith(rootReal + sep) ? await stat(real).catch(() => null) : null;
  if (!info?.isFile()) throw new HttpError(404, 'not found\n');
  return { real, info };
}

// A strong validator of the file's version: its size and modification time.
function EntityTag(info) {
  return `"${info.size.toString(16)}-${Math.floor(info.mtimeMs).toString(16)}"`;
}

// Whether the client's copy is the current one: If-None-Match decides when it is there (a weak
// comparison, as for GET), else If-Modified-Since (to the second, as dates are sent).
function NotModified(headers, etag, info) {
  const match = headers['if-none-match'];
  if (match !== undefined) {
    const strip = (tag) => tag.trim().replace(/^W\//u, '');
    return match.trim() === '*' || match.split(',').some((tag) => strip(tag) === strip(etag));
  }
  const since = Date.parse(headers['if-modified-since'] ?? '');
  return !Number.isNaN(since) && Math.floor(info.mtimeMs / 1000) * 1000 <= since;
}

// The client's weight (q, 0 to 1) of each coding it names in Accept-Encoding, '*' included; a
// coding named without a q has 1, one with a q that is not a number 0.
function EncodingWeights(header = '') {
  const weights = new Map();
  for (const part of header.split(',')) {
    const [name, ...parameters] = part.trim().toLowerCase().split(';');
    if (!name) continue;
    const q = parameters.map((p) => p.trim()).find((p) => p.startsWith('q='));
    const weight = q === undefined ? 1 : Number(q.slice(2));
    weights.set(name.trim(), Number.isFinite(weight) ? weight : 0);
  }
  return weights;
}

// The compressed forms the client takes, the one it weighs most first (of equal weights the
// better compression first). A coding it names has its own weight, even 0 (refused); '*' weighs
// only the codings it does not name.
function AcceptedEncodings(header) {
  const weights = EncodingWeights(header);
  const weightOf = (encoding) => weights.get(encoding) ?? weights.get('*') ?? 0;
  return kEncodings
    .map(([encoding, suffix], order) => ({ encoding, suffix, order, weight: weightOf(encoding) }))
    .filter(({ weight }) => weight > 0)
    .sort((a, b) => b.weight - a.weight || a.order - b.order);
}

// The file to send for the path: its compressed form that the client takes best, else itself.
async function Representation(rootReal, path, acceptEncoding) {
  const file = await FileInside(rootReal, path);
  if (!kCompressible.has(extname(path))) return { ...file, encoding: null };
  for (const { encoding, suffix } of AcceptedEncodings(acceptEncoding)) {
    const compressed = await FileInside(rootReal, path + suffix).catch(() => null);
    // one older than the file is not of its present content
    if (compressed && compressed.info.mtimeMs >= file.info.mtimeMs) return { ...compressed, encoding };
  }
  return { ...file, encoding: null };
}

async function Answer(rootReal, request, response) {
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    throw Object.assign(new HttpError(405, 'method not allowed\n'), { allow: 'GET, HEAD' });
  }
  const path = RequestedPath(request.url);
  const { real, info, encoding } =
    await Representation(rootReal, path, request.headers['accept-encoding']);
  const etag = encoding ? EntityTag(info).replace(/"$/u, `-${encoding}"`) : EntityTag(info);
  const headers = {
    ...kCommonHeaders,
    'Cache-Control': kContentNamed.test(path) ? 'public, max-age=31536000, immutable' : 'no-cache',
    ETag: etag,
    'Last-Modified': info.mtime.toUTCString(),
  };
  if (kCompressible.has(extname(path))) headers.Vary = 'Accept-Encoding';
  if (encoding) headers['Content-Encoding'] = encoding;
  if (NotModified(request.headers, etag, info)) {
    response.writeHead(304, headers).end();
    return;
  }
  response.writeHead(200, {
    ...headers,
    'Content-Type': kTypes[extname(path)] ?? 'application/octet-stream',
    'Content-Length': info.size,
  });
  if (request.method === 'HEAD') {
    response.end();
    return;
  }
  // pipeline destroys the file's stream (closing its descriptor) however the answer ends: a
  // client that closes as soon as it has the body leaves pipe() waiting for a read forever.
  pipeline(createReadStream(real), response, () => {});
}

function AnswerError(response, error) {
  if (response.headersSent) {
    response.destroy();
    return;
  }
  const status = error instanceof HttpError ? error.status : 500;
  const headers = { ...kCommonHeaders, 'Content-Type': 'text/plain; charset=utf-8' };
  if (error.allow) headers.Allow = error.allow;
  response.writeHead(status, headers).end(status === 500 ? 'server error\n' : error.message);
}

// Serves the folder's files (index.html for /) until the server is closed, on 127.0.0.1 or
// (host '0.0.0.0') on every IPv4 address of the machine; resolves to the server and its
// loopback address, http://127.0.0.1:PORT/.
export async function serve(folder, port = 0, host = '127.0.0.1') {
  const rootReal = await realpath(resolve(folder));
  const server = createServer((request, response) => {
    Answer(rootReal, request, response).catch((error) => AnswerError(response, error));
  });
  return new Promise((resolvePromise, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      resolvePromise({ server, address: `http://127.0.0.1:${server.address().port}/` });
    });
  });
}

// The addresses other machines reach this one at: its IPv4 addresses but the loopback ones.
export function LanAddresses(port) {
  return Object.values(networkInterfaces()).flat()
    .filter((entry) => entry.family === 'IPv4' && !entry.internal)
    .map((entry) => `http://${entry.address}:${port}/`);
}

// The QR code of the text as lines of block characters, light modules drawn (qrencode's UTF8
// form); null without qrencode.
export function QrCodeLines(text) {
  const made = spawnSync('qrencode', ['-t', 'UTF8', '-m', '2', text], { encoding: 'utf8' });
  return made.status === 0 ? made.stdout : null;
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? '').href) {
  const words = process.argv.slice(2);
  const lan = words.includes('--lan');
  const [folder, port] = words.filter((word) => word !== '--lan');
  if (!folder) {
    console.error('usage: node platform/web/serve.mjs FOLDER [PORT] [--lan]');
    process.exit(2);
  }
  const { server, address } = await serve(folder, Number(port ?? 0), lan ? '0.0.0.0' : '127.0.0.1');
  if (!lan) {
    console.log(`fourier's page: ${address}  (Ctrl-C stops the server)`);
  } else {
    const addresses = LanAddresses(server.address().port);
    console.log(`fourier's page: ${address} on this machine, and for the class:`);
    for (const each of addresses) console.log(`  ${each}`);
    if (addresses.length === 0) console.log('  (no network address: this machine is on no network)');
    const code = QrCodeLines(addresses[0] ?? address);
    console.log(code ?? '(no QR code: qrencode is not installed; scripts/install-deps web installs it)');
    console.log('Ctrl-C stops the server.');
  }
}
