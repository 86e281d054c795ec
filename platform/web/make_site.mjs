// Makes the page's folder from the page's files, the program's .js and .wasm, the terminal
// widget's files and one of the program's own pictures: every file but index.html and sw.js
// named by its content (long cached), the page's icons and manifest, the service worker with
// the list of files and a cache named by the build, and beside each text and WebAssembly file
// its gzip and Brotli forms. The page's own script and style are minified (esbuild, pinned by
// the lock file), each with its source map beside it (NAME.HASH.js.map, the sources inside).
//
// Usage: node make_site.mjs SITE PAGE_DIR PROGRAM_DIR XTERM_DIR PICTURE QRCODE_JS
//   SITE: the folder made (emptied first); PAGE_DIR: platform/web; PROGRAM_DIR: the folder of
//   fourier.js and fourier.wasm; XTERM_DIR: the @xterm/xterm package; PICTURE: what
//   fourier_icon wrote (the palette, then 640 x 350 palette indices); QRCODE_JS: the browser
//   script of the qrcode-generator package.
import { createHash } from 'node:crypto';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { basename, extname, join } from 'node:path';
import { brotliCompressSync, constants, deflateSync, gzipSync } from 'node:zlib';

import { transformSync } from 'esbuild';

const kScreenWidth = 640;
const kScreenHeight = 350;
// The icons show the picture's middle, the partial sums across the jump, as a square of the
// screen as it is shown (at 4:3, so 320 columns by 233 rows).
const kIconArea = { left: 140, top: 84, width: 320, height: 233 };
const kIconSizes = [192, 512];
const kCompressed = new Set(['.html', '.js', '.css', '.wasm', '.webmanifest', '.json', '.map']);

function ContentHash(bytes) {
  return createHash('sha256').update(bytes).digest('hex').slice(0, 16);
}

// name.ext as name.HASH.ext
function ContentName(name, bytes) {
  const extension = extname(name);
  return `${basename(name, extension)}.${ContentHash(bytes)}${extension}`;
}

// --- PNG ---------------------------------------------------------------------------------

const kCrcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function Crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = kCrcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function Chunk(type, data) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(Crc32(body));
  return Buffer.concat([length, body, crc]);
}

// An 8-bit RGB PNG of size x size pixels (rgb: size * size * 3 bytes).
function EncodePng(rgb, size) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header.set([8, 2, 0, 0, 0], 8);  // 8 bits, RGB, deflate, no filter choice, no interlace
  const rows = Buffer.alloc(size * (1 + size * 3));
  for (let y = 0; y < size; ++y) {
    rows[y * (1 + size * 3)] = 0;  // filter: none
    rgb.copy(rows, y * (1 + size * 3) + 1, y * size * 3, (y + 1) * size * 3);
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    Chunk('IHDR', header),
    Chunk('IDAT', deflateSync(rows, { level: 9 })),
    Chunk('IEND', Buffer.alloc(0)),
  ]);
}

// The area of the picture scaled to size x size: each icon pixel is the mean colour of the
// part of the area it covers (pixels partly covered count by the part).
function IconPixels(picture, size) {
  const palette = picture.subarray(0, 48);
  const indices = picture.subarray(48);
  const rgb = Buffer.alloc(size * size * 3);
  const across = kIconArea.width / size;
  const down = kIconArea.height / size;
  // The parts of source cells [i, i + 1) that [from, to) covers.
  const cover = (from, to) => {
    const parts = [];
    for (let i = Math.floor(from); i < to; ++i) {
      parts.push([i, Math.min(to, i + 1) - Math.max(from, i)]);
    }
    return parts;
  };
  for (let y = 0; y < size; ++y) {
    const rows = cover(kIconArea.top + y * down, kIconArea.top + (y + 1) * down);
    for (let x = 0; x < size; ++x) {
      const columns = cover(kIconArea.left + x * across, kIconArea.left + (x + 1) * across);
      const sum = [0, 0, 0];
      for (const [row, rowPart] of rows) {
        for (const [column, columnPart] of columns) {
          const colour = 3 * (indices[row * kScreenWidth + column] & 15);
          for (let c = 0; c < 3; ++c) sum[c] += palette[colour + c] * rowPart * columnPart;
        }
      }
      for (let c = 0; c < 3; ++c) rgb[3 * (y * size + x) + c] = Math.round(sum[c] / (across * down));
    }
  }
  return rgb;
}

// --- the folder --------------------------------------------------------------------------

function Main([site, pageDir, programDir, xtermDir, picturePath, qrcodePath]) {
  if (!qrcodePath) {
    console.error('usage: node make_site.mjs SITE PAGE_DIR PROGRAM_DIR XTERM_DIR PICTURE QRCODE_JS');
    process.exit(2);
  }
  const picture = readFileSync(picturePath);
  if (picture.length !== 48 + kScreenWidth * kScreenHeight) {
    throw new Error(`${picturePath}: not a picture of fourier_icon`);
  }
  rmSync(site, { recursive: true, force: true });
  mkdirSync(site, { recursive: true });
  const named = new Map();  // the file's own name -> its name in the folder
  const written = [];
  const put = (name, bytes) => {
    writeFileSync(join(site, name), bytes);
    written.push(name);
  };
  const putNamed = (name, bytes) => {
    const contentName = ContentName(name, bytes);
    named.set(name, contentName);
    put(contentName, bytes);
  };

  // The minified file named by its content, its map by the same name and .map, the comment
  // that points to the map at its end.
  const putMinified = (name) => {
    const source = readFileSync(join(pageDir, name), 'utf8');
    const loader = extname(name).slice(1);
    const { code, map } = transformSync(source, {
      loader, minify: true, sourcemap: 'external', sourcefile: name, sourcesContent: true,
      target: loader === 'js' ? 'es2022' : undefined, legalComments: 'none',
    });
    const contentName = ContentName(name, Buffer.from(code));
    const pointer = loader === 'js' ? `//# sourceMappingURL=${contentName}.map\n`
      : `/*# sourceMappingURL=${contentName}.map */\n`;
    named.set(name, contentName);
    put(contentName, Buffer.from(code + pointer));
    put(`${contentName}.map`, Buffer.from(map));
  };

  for (const [name, folder] of [['fourier.wasm', programDir], ['fourier.js', programDir],
    ['xterm.js', join(xtermDir, 'lib')], ['xterm.css', join(xtermDir, 'css')]]) {
    putNamed(name, readFileSync(join(folder, name)));
  }
  putMinified('page.js');
  putMinified('page.css');
  putNamed('qrcode.js', readFileSync(qrcodePath));
  for (const size of kIconSizes) {
    putNamed(`icon-${size}.png`, EncodePng(IconPixels(picture, size), size));
  }
  const manifest = {
    name: 'Ряд Фурье ступенчатой функции',
    short_name: 'Ряд Фурье',
    description: 'Ряд Фурье ступенчатой функции: интервал, число гармоник, ряд и его частичные суммы.',
    lang: 'ru',
    start_url: './',
    scope: './',
    display: 'standalone',
    background_color: '#202020',
    theme_color: '#202020',
    icons: kIconSizes.map((size) => ({
      src: named.get(`icon-${size}.png`), sizes: `${size}x${size}`, type: 'image/png', purpose: 'any',
    })),
  };
  putNamed('manifest.webmanifest', Buffer.from(`${JSON.stringify(manifest, null, 2)}\n`));

  const page = readFileSync(join(pageDir, 'index.html'), 'utf8').replace(/\{\{([^}]+)\}\}/gu,
    (mark, name) => {
      if (!named.has(name)) throw new Error(`index.html: no file for ${mark}`);
      return named.get(name);
    });
  put('index.html', Buffer.from(page));

  // The cache is named by every file of the build, so a new build gets a new cache.
  const files = ['./', ...[...named.values()].sort()];
  const cache = `fourier-${ContentHash(Buffer.from([page, ...files].join('\n')))}`;
  const worker = readFileSync(join(pageDir, 'sw.js'), 'utf8')
    .replace("'{{cache}}'", JSON.stringify(cache))
    .replace("['{{files}}']", JSON.stringify(files));
  put('sw.js', Buffer.from(worker));

  for (const name of [...written]) {
    if (!kCompressed.has(extname(name))) continue;
    const bytes = readFileSync(join(site, name));
    put(`${name}.gz`, gzipSync(bytes, { level: 9 }));
    put(`${name}.br`, brotliCompressSync(bytes, {
      params: {
        [constants.BROTLI_PARAM_QUALITY]: constants.BROTLI_MAX_QUALITY,
        [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
      },
    }));
  }
}

Main(process.argv.slice(2));
