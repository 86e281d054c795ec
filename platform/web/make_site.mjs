// Makes the page's folder from the page's files, the program's .js and .wasm, the terminal
// widget's files, one of the program's own pictures and the compiled catalogues: every file but
// index.html and sw.js named by its content (long cached), the page's icons and a manifest for
// each language, the page's texts in every language, the service worker with the list of files
// and a cache named by the build, and beside each text and WebAssembly file its gzip and Brotli
// forms. The page's own script and style are minified (esbuild, pinned by the lock file), each
// with its source map beside it (NAME.HASH.js.map, the sources inside).
//
// The page's texts are its Russian ones (in index.html, and in page.js as Text('…')); each
// language's translations are the entries of the context "page" in its catalogue. The menu of
// languages is written into index.html from the catalogues' headers (X-Language-Name: the
// language's own name, Language-Team: its name in English). The build fails where a catalogue
// lacks one of the page's texts, or a translation names a placeholder the page does not fill.
//
// Usage: node make_site.mjs SITE PAGE_DIR PROGRAM_DIR XTERM_DIR PICTURE QRCODE_JS [CATALOGUE...]
//   SITE: the folder made (emptied first); PAGE_DIR: platform/web; PROGRAM_DIR: the folder of
//   fourier.js and fourier.wasm; XTERM_DIR: the @xterm/xterm package; PICTURE: what
//   fourier_icon wrote (the palette, then 640 x 350 palette indices); QRCODE_JS: the browser
//   script of the qrcode-generator package; each CATALOGUE a compiled catalogue of the build,
//   LOCALE/CODE/LC_MESSAGES/fourier.mo (its language's code is the folder's name).
import { createHash } from 'node:crypto';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { basename, dirname, extname, join } from 'node:path';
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

// --- the texts ---------------------------------------------------------------------------

const kContext = 'page';
const kRussian = { code: 'ru', name: 'Русский', english: 'Russian' };
// The installed page's name, short name and description.
const kManifestTexts = {
  name: 'Ряд Фурье ступенчатой функции',
  short_name: 'Ряд Фурье',
  description: 'Ряд Фурье ступенчатой функции: программа спрашивает интервал и число гармоник, ' +
    'выписывает ряд и рисует его частичные суммы.',
};

// A compiled message catalogue (GNU .mo, in either byte order): the fields of its header, and the
// translations of the entries of the context "page" by their sources.
function ReadCatalogue(path) {
  const bytes = readFileSync(path);
  const magic = bytes.length >= 28 ? bytes.readUInt32LE(0) : 0;
  const word = { 0x950412de: (at) => bytes.readUInt32LE(at), 0xde120495: (at) => bytes.readUInt32BE(at) }[magic];
  if (!word || word(4) >>> 16 !== 0) throw new Error(`${path}: not a compiled message catalogue`);
  const string = (table, i) => {
    const [length, offset] = [word(table + 8 * i), word(table + 8 * i + 4)];
    if (offset + length > bytes.length) throw new Error(`${path}: the catalogue is damaged`);
    return bytes.toString('utf8', offset, offset + length);
  };
  const header = new Map();
  const texts = new Map();
  for (let i = 0; i < word(8); ++i) {
    const [source, translation] = [string(word(12), i), string(word(16), i)];
    if (source === '') {
      for (const line of translation.split('\n')) {
        const colon = line.indexOf(':');
        if (colon > 0) header.set(line.slice(0, colon).trim(), line.slice(colon + 1).trim());
      }
    } else if (source.startsWith(`${kContext}\x04`) && !source.includes('\0')) {
      texts.set(source.slice(kContext.length + 1), translation);
    }
  }
  return { header, texts };
}

// The languages of the catalogues, by their codes: each with its own name, its name in English
// and the page's texts.
function ReadLanguages(catalogues) {
  const languages = catalogues.map((path) => {
    const code = basename(dirname(dirname(path)));
    const { header, texts } = ReadCatalogue(path);
    const name = header.get('X-Language-Name');
    const english = header.get('Language-Team')?.replace(/\s*<[^>]*>$/u, '');
    if (!name || !english) throw new Error(`${path}: no X-Language-Name or Language-Team in its header`);
    return { code, name, english, texts };
  });
  return languages.sort((a, b) => (a.code < b.code ? -1 : 1));
}

const kCyrillic = /[\u0400-\u04ff]/u;
const Unescaped = (text) => text.replace(/&lt;/gu, '<').replace(/&gt;/gu, '>')
  .replace(/&quot;/gu, '"').replace(/&amp;/gu, '&');

// The page's texts: each source, with the names of the placeholders the page fills in it. The
// markup's are its texts and text attributes in Russian (no placeholders); the script's are
// the literals of its calls Text('…') and Text('…', {name, name: value, …}).
function PageTexts(html, script) {
  const texts = new Map(Object.values(kManifestTexts).map((text) => [text, new Set()]));
  const markup = html.replace(/<!--[\s\S]*?-->/gu, '');
  const inMarkup = [...markup.matchAll(/>([^<>]+)</gu),
    ...markup.matchAll(/\s(?:content|aria-label|title|alt|placeholder)="([^"]*)"/gu)];
  for (const [, text] of inMarkup) {
    if (kCyrillic.test(text)) texts.set(Unescaped(text.trim()), new Set());
  }
  const calls = [...script.matchAll(/(?<!function )\bText\(/gu)].length;
  const read = [...script.matchAll(/(?<!function )\bText\('([^'\\]*)'(?:, \{([^{}]*)\})?\)/gu)];
  if (read.length !== calls) {
    throw new Error(`page.js: ${calls - read.length} of its calls Text(…) not of the form Text('…', {…})`);
  }
  for (const [, source, values] of read) {
    const names = (values ?? '').split(',').map((value) => value.split(':')[0].trim()).filter(Boolean);
    texts.set(source, new Set([...(texts.get(source) ?? []), ...names]));
  }
  return texts;
}

const Placeholders = (text) => [...text.matchAll(/\{(\w+)\}/gu)].map(([, name]) => name);

// What is wrong with the texts: a placeholder of a source the page does not fill, a text a
// catalogue lacks, a placeholder of a translation the page does not fill.
function TextProblems(pageTexts, languages) {
  const problems = [];
  for (const [source, filled] of pageTexts) {
    for (const name of Placeholders(source).filter((name) => !filled.has(name))) {
      problems.push(`page.js: {${name}} of "${source}" is not filled`);
    }
    for (const { code, texts } of languages) {
      const translation = texts.get(source);
      if (translation === undefined) {
        problems.push(`${code}: no translation of the page's text "${source}"`);
        continue;
      }
      for (const name of Placeholders(translation).filter((name) => !filled.has(name))) {
        problems.push(`${code}: the page fills no {${name}} in "${translation}"`);
      }
    }
  }
  return problems;
}

const Escaped = (text) => text.replace(/&/gu, '&amp;').replace(/</gu, '&lt;')
  .replace(/>/gu, '&gt;').replace(/"/gu, '&quot;');

// The options of the menu of languages: each language's code, own name, English name (as its
// title) and manifest.
function LanguageOptions(languages, manifests) {
  return languages.map(({ code, name, english }) => `<option value="${Escaped(code)}" ` +
    `lang="${Escaped(code)}" title="${Escaped(english)}" data-manifest="${Escaped(manifests.get(code))}">` +
    `${Escaped(name)}</option>`).join('');
}

// --- the folder --------------------------------------------------------------------------

function Main([site, pageDir, programDir, xtermDir, picturePath, qrcodePath, ...catalogues]) {
  if (!qrcodePath) {
    console.error('usage: node make_site.mjs SITE PAGE_DIR PROGRAM_DIR XTERM_DIR PICTURE QRCODE_JS [CATALOGUE...]');
    process.exit(2);
  }
  const languages = ReadLanguages(catalogues);
  const html = readFileSync(join(pageDir, 'index.html'), 'utf8');
  const pageTexts = PageTexts(html, readFileSync(join(pageDir, 'page.js'), 'utf8'));
  const problems = TextProblems(pageTexts, languages);
  if (problems.length > 0) {
    console.error(`make_site.mjs: the page's texts and the catalogues disagree:\n  ${problems.join('\n  ')}`);
    process.exit(1);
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
  // The texts of each language but Russian, the page's own: those the page has.
  const translations = Object.fromEntries(languages.map(({ code, texts }) =>
    [code, Object.fromEntries([...pageTexts.keys()].map((source) => [source, texts.get(source)]))]));
  putNamed('page-texts.js', Buffer.from('// The page\'s texts in each language but Russian, by their Russian ' +
    `texts: made from the catalogues.\nconst FourierPageTexts = ${JSON.stringify(translations)};\n`));

  // A manifest for each language.
  const manifests = new Map();
  for (const { code, texts } of [{ ...kRussian, texts: new Map() }, ...languages]) {
    const manifest = {
      ...Object.fromEntries(Object.entries(kManifestTexts).map(([field, text]) => [field, texts.get(text) ?? text])),
      lang: code,
      start_url: './',
      scope: './',
      display: 'standalone',
      background_color: '#202020',
      theme_color: '#202020',
      icons: kIconSizes.map((size) => ({
        src: named.get(`icon-${size}.png`), sizes: `${size}x${size}`, type: 'image/png', purpose: 'any',
      })),
    };
    const name = code === kRussian.code ? 'manifest.webmanifest' : `manifest-${code}.webmanifest`;
    putNamed(name, Buffer.from(`${JSON.stringify(manifest, null, 2)}\n`));
    manifests.set(code, named.get(name));
  }

  const options = LanguageOptions([kRussian, ...languages], manifests);
  const page = html.replace(/\{\{([^}]+)\}\}/gu, (mark, name) => {
    if (name === 'languages') return options;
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
