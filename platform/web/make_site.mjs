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
// Russian, the page's own language: its plural forms are the page's, in the order of this rule
// (one: 1, 21, 101; few: 2, 3, 4, 22; many: 0, 5, 11, 25, 111).
const kRussian = {
  code: 'ru', name: 'Русский', english: 'Russian',
  pluralForms: 'nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);',
};
// The installed page's name, short name and description.
const kManifestTexts = {
  name: 'Ряд Фурье ступенчатой функции',
  short_name: 'Ряд Фурье',
  description: 'Ряд Фурье ступенчатой функции: программа спрашивает интервал и число гармоник, ' +
    'выписывает ряд и рисует его частичные суммы.',
};

// A compiled message catalogue (GNU .mo, in either byte order): the fields of its header, and the
// entries of the context "page" by their sources: texts, each source's translation; plurals, each
// plural entry's source (its form for one), its plural source and its forms in the language's
// order.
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
  const plurals = new Map();
  for (let i = 0; i < word(8); ++i) {
    const [source, translation] = [string(word(12), i), string(word(16), i)];
    if (source === '') {
      for (const line of translation.split('\n')) {
        const colon = line.indexOf(':');
        if (colon > 0) header.set(line.slice(0, colon).trim(), line.slice(colon + 1).trim());
      }
    } else if (source.startsWith(`${kContext}\x04`)) {
      const [one, plural] = source.slice(kContext.length + 1).split('\0');
      if (plural === undefined) texts.set(one, translation);
      else plurals.set(one, { plural, forms: translation.split('\0') });
    }
  }
  return { header, texts, plurals };
}

// --- plural forms ------------------------------------------------------------------------

// A Plural-Forms header's expression (C's ?:, ||, &&, ==, !=, <, >, <=, >=, +, -, %, parentheses,
// whole numbers and n) as the source of a JavaScript function of n that gives the form's index:
// parsed, then written out again with every operation in parentheses and C's truth values (0
// and 1), so that nothing of the header reaches the page but what the parser read.
function PluralFunction(expression, where) {
  const tokens = expression.match(/\s*(\d+|n|\|\||&&|[=!<>]=|[?:<>%+\-()]|\S)/gu)?.map((t) => t.trim()) ?? [];
  let at = 0;
  const fail = (what) => { throw new Error(`${where}: ${what} in the plural expression "${expression}"`); };
  const peek = () => tokens[at];
  const take = (token) => {
    if (tokens[at] !== token) fail(`"${token}" wanted at "${tokens[at] ?? 'its end'}"`);
    ++at;
  };
  const truth = (condition) => `(${condition} ? 1 : 0)`;
  // The binary operators by precedence, loosest first: each operator's JavaScript form.
  const levels = [
    { '||': (a, b) => truth(`${a} !== 0 || ${b} !== 0`) },
    { '&&': (a, b) => truth(`${a} !== 0 && ${b} !== 0`) },
    { '==': (a, b) => truth(`${a} === ${b}`), '!=': (a, b) => truth(`${a} !== ${b}`) },
    Object.fromEntries(['<', '>', '<=', '>='].map((op) => [op, (a, b) => truth(`${a} ${op} ${b}`)])),
    { '+': (a, b) => `(${a} + ${b})`, '-': (a, b) => `(${a} - ${b})` },
    { '%': (a, b) => `(${a} % ${b})` },
  ];
  const primary = () => {
    const token = tokens[at++];
    if (token === 'n') return 'n';
    if (/^\d+$/u.test(token ?? '')) return token;
    if (token === '(') {
      const inner = conditional();
      take(')');
      return inner;
    }
    return fail(`"${token ?? 'its end'}" unexpected`);
  };
  const binary = (level) => {
    if (level === levels.length) return primary();
    let left = binary(level + 1);
    while (Object.hasOwn(levels[level], peek() ?? '')) {
      const op = tokens[at++];
      left = levels[level][op](left, binary(level + 1));
    }
    return left;
  };
  const conditional = () => {
    const condition = binary(0);
    if (peek() !== '?') return condition;
    ++at;
    const then = conditional();
    take(':');
    return `(${condition} !== 0 ? ${then} : ${conditional()})`;
  };
  const body = conditional();
  if (at !== tokens.length) fail(`"${tokens[at]}" unexpected`);
  return `(n) => ${body}`;
}

// The number of forms and the function of a Plural-Forms header ("nplurals=N; plural=EXPR;").
function PluralRule(header, where) {
  const parts = header?.match(/^\s*nplurals\s*=\s*(\d+)\s*;\s*plural\s*=\s*(.+?)\s*;?\s*$/u);
  if (!parts) throw new Error(`${where}: no Plural-Forms "nplurals=N; plural=EXPRESSION;" in its header`);
  return { count: Number(parts[1]), function: PluralFunction(parts[2], where) };
}

// The languages of the catalogues, by their codes: each with its own name, its name in English
// and the page's texts.
function ReadLanguages(catalogues) {
  const languages = catalogues.map((path) => {
    const code = basename(dirname(dirname(path)));
    const { header, texts, plurals } = ReadCatalogue(path);
    const name = header.get('X-Language-Name');
    const english = header.get('Language-Team')?.replace(/\s*<[^>]*>$/u, '');
    if (!name || !english) throw new Error(`${path}: no X-Language-Name or Language-Team in its header`);
    return { code, name, english, texts, plurals, plural: PluralRule(header.get('Plural-Forms'), path) };
  });
  return languages.sort((a, b) => (a.code < b.code ? -1 : 1));
}

const kCyrillic = /[\u0400-\u04ff]/u;
const Unescaped = (text) => text.replace(/&lt;/gu, '<').replace(/&gt;/gu, '>')
  .replace(/&quot;/gu, '"').replace(/&amp;/gu, '&');

// The page's texts: texts, each source with the names of the placeholders the page fills in
// it; plurals, each text with a count by its source (its Russian form for one), with its three
// Russian forms and the names it fills. The markup's are its texts and text attributes in
// Russian (no placeholders); the script's are the literals of its calls Text('…') and
// Text('…', {name, name: value, …}), and Plural(count, ['…', '…', '…'], {…}) with the Russian
// forms in the order of Russian's rule (one, few, many).
function PageTexts(html, script) {
  const texts = new Map(Object.values(kManifestTexts).map((text) => [text, new Set()]));
  const markup = html.replace(/<!--[\s\S]*?-->/gu, '');
  const inMarkup = [...markup.matchAll(/>([^<>]+)</gu),
    ...markup.matchAll(/\s(?:content|aria-label|title|alt|placeholder)="([^"]*)"/gu)];
  for (const [, text] of inMarkup) {
    if (kCyrillic.test(text)) texts.set(Unescaped(text.trim()), new Set());
  }
  const Names = (values) => (values ?? '').split(',').map((value) => value.split(':')[0].trim()).filter(Boolean);
  const calls = [...script.matchAll(/(?<!function )\bText\(/gu)].length;
  const read = [...script.matchAll(/(?<!function )\bText\('([^'\\]*)'(?:, \{([^{}]*)\})?\)/gu)];
  if (read.length !== calls) {
    throw new Error(`page.js: ${calls - read.length} of its calls Text(…) not of the form Text('…', {…})`);
  }
  for (const [, source, values] of read) {
    texts.set(source, new Set([...(texts.get(source) ?? []), ...Names(values)]));
  }
  const pluralCalls = [...script.matchAll(/(?<!function )\bPlural\(/gu)].length;
  const form = "'([^'\\\\]*)'";
  const readPlurals = [...script.matchAll(new RegExp(
    `(?<!function )\\bPlural\\(\\w+, \\[${form},\\s*${form},\\s*${form}\\], \\{([^{}]*)\\}\\)`, 'gu'))];
  if (readPlurals.length !== pluralCalls) {
    throw new Error(`page.js: ${pluralCalls - readPlurals.length} of its calls Plural(…) not of the form ` +
      "Plural(count, ['…', '…', '…'], {…})");
  }
  const plurals = new Map(readPlurals.map(([, one, few, many, values]) =>
    [one, { forms: [one, few, many], filled: new Set(Names(values)) }]));
  return { texts, plurals };
}

const Placeholders = (text) => [...text.matchAll(/\{(\w+)\}/gu)].map(([, name]) => name);

// What is wrong with the texts: a placeholder of a source the page does not fill, a text a
// catalogue lacks, a placeholder of a translation the page does not fill; for a text with a
// count, a catalogue without its plural entry (the same plural source, as many forms as the
// language has).
function TextProblems({ texts: pageTexts, plurals: pagePlurals }, languages) {
  const problems = [];
  const unfilled = (where, text, filled) => {
    for (const name of Placeholders(text).filter((name) => !filled.has(name))) {
      problems.push(`${where}: the page fills no {${name}} in "${text}"`);
    }
  };
  for (const [source, filled] of pageTexts) {
    unfilled('page.js', source, filled);
    for (const { code, texts } of languages) {
      const translation = texts.get(source);
      if (translation === undefined) problems.push(`${code}: no translation of the page's text "${source}"`);
      else unfilled(code, translation, filled);
    }
  }
  for (const [source, { forms, filled }] of pagePlurals) {
    for (const text of forms) unfilled('page.js', text, filled);
    for (const { code, plurals, plural } of languages) {
      const entry = plurals.get(source);
      if (entry === undefined || entry.plural !== forms[2]) {
        problems.push(`${code}: no plural entry "${source}" / "${forms[2]}" of the page's text with a count`);
      } else if (entry.forms.length !== plural.count) {
        problems.push(`${code}: ${entry.forms.length} forms of "${source}", its Plural-Forms says ${plural.count}`);
      } else {
        for (const text of entry.forms) unfilled(code, text, filled);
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
  const russianPlural = PluralRule(kRussian.pluralForms, 'make_site.mjs: Russian');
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
  // The texts of each language but Russian, the page's own: those the page has, a text with a
  // count as its forms; and each language's rule of the plural forms, Russian's too.
  const translations = Object.fromEntries(languages.map(({ code, texts, plurals }) => [code, Object.fromEntries([
    ...[...pageTexts.texts.keys()].map((source) => [source, texts.get(source)]),
    ...[...pageTexts.plurals.keys()].map((source) => [source, plurals.get(source).forms])])]));
  const rules = [[kRussian.code, russianPlural], ...languages.map(({ code, plural }) => [code, plural])]
    .map(([code, { function: rule }]) => `  ${JSON.stringify(code)}: ${rule},`).join('\n');
  putNamed('page-texts.js', Buffer.from('// The page\'s texts in each language but Russian, by their Russian ' +
    `texts: made from the catalogues.\nconst FourierPageTexts = ${JSON.stringify(translations)};\n` +
    '// The index of the plural form for a count, in each language (from the catalogues\' Plural-Forms).\n' +
    `const FourierPagePlurals = {\n${rules}\n};\n`));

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
