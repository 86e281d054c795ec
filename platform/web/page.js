// The page's side of the program: the terminal widget and the canvas it writes to, the keys it
// reads, its command line and typed answers from the page's address, the words of the status
// line and of the picture's caption, the table of ?export=- with its link, and a new run when one
// ends.
'use strict';

(function () {
  const kColumns = 80;
  const kRows = 25;
  const kWidth = 640;
  const kHeight = 350;
  // The program's exit codes (FourierExitCodes: its one table, put into its .js when the page is
  // built). A run that could not go on (the program aborted, or nothing caught an exception) ends
  // with the code a shell gives the native program that aborts.
  const kExit = FourierExitCodes;
  const kExitStopped = kExit.kExitAborted;
  // The parameters of the address that are typed at the prompts, in the order they are asked
  // for; the page's own (where the exploring starts); the words that turn a switch off. The
  // program's options are those of its option table (FourierOptions, put into its .js when the
  // page is built: each name, and whether it takes a value).
  const kTypedParameters = ['l', 'n', 'mode'];
  const kPageParameters = ['start', 'spectrum'];
  const kOffWords = ['0', 'false', 'no', 'off'];
  const kOptions = FourierOptions;
  const kFontFamily = "'DejaVu Sans Mono', 'Liberation Mono', Menlo, Consolas, monospace";

  const address = new URLSearchParams(window.location.search);
  // The page's languages: the menu's options, which the build writes from the catalogues (each
  // language's code, its own name, its name in English as the title), Russian first.
  const languageMenu = document.getElementById('language');
  const kLanguages = [...languageMenu.options].map((option) => option.value);
  const kLanguageKey = 'fourier-language';  // where this device keeps the menu's choice
  const language = ChosenLanguage();
  // The function of the next run, from ?function= or the menu (null: not named, the step), and
  // that of the run under way, which the texts name.
  let chosenFunction = address.get('function');
  let runFunction = 'step';
  const FunctionWords = () => words.functions[runFunction] ?? words.functions.step;
  // The spectrum's first order: an even function's starts at 0 (a0's bar), an odd one's at 1.
  // Its functions are those of the program's table (FourierFunctions, put into its .js when the
  // page is built: each name, and whether it is even).
  const SpectrumFrom = () => (FourierFunctions[runFunction]?.even ? 0 : 1);

  // The language shown: the address's ?lang= where it is one of the page's; ?lang=auto the
  // first of the browser's languages whose primary subtag is one of them; no ?lang= the one
  // last chosen from the menu on this device; else (and for a code the page does not have, which
  // the program then reports) Russian.
  function ChosenLanguage() {
    const named = address.get('lang');
    if (named === 'auto') {
      const primary = (tag) => tag.toLowerCase().split('-')[0];
      return navigator.languages.map(primary).find((code) => kLanguages.includes(code)) ?? 'ru';
    }
    if (named === null) {
      const remembered = RememberedLanguage();
      return kLanguages.includes(remembered) ? remembered : 'ru';
    }
    return kLanguages.includes(named) ? named : 'ru';
  }
  // The menu's choice as this device keeps it (none where the browser keeps nothing).
  function RememberedLanguage() {
    try {
      return window.localStorage.getItem(kLanguageKey);
    } catch {
      return null;
    }
  }
  function RememberLanguage(code) {
    try {
      window.localStorage.setItem(kLanguageKey, code);
    } catch {
      // not kept: the address names the language still
    }
  }

  // The page's own texts. The Russian ones, here and in the markup, are the sources of the
  // catalogues' entries of the context "page"; the build puts every other language's
  // translations into FourierPageTexts (page-texts.js, from the compiled catalogues), and
  // checks that each catalogue has every text given here to Text (a literal) and that the
  // placeholders of each translation are among those passed.
  const catalogue = FourierPageTexts[language] ?? {};
  // The text in the language shown, its {placeholders} filled from values.
  function Text(source, values = {}) {
    const text = Object.hasOwn(catalogue, source) ? catalogue[source] : source;
    return Filled(text, values);
  }
  // A text with a count: forms are its Russian forms in the order of Russian's rule (one, few,
  // many: "1 строки", "2 строк", "5 строк"); the language's catalogue gives its own forms by the
  // first, and FourierPagePlurals each language's rule (from its Plural-Forms, Russian's the page's).
  function Plural(count, forms, values) {
    const translated = Object.hasOwn(catalogue, forms[0]) ? catalogue[forms[0]] : forms;
    const index = (FourierPagePlurals[Object.hasOwn(catalogue, forms[0]) ? language : 'ru'])(count);
    return Filled(translated[index], values);
  }
  function Filled(text, values) {
    return text.replace(/\{(\w+)\}/gu, (mark, name) => (Object.hasOwn(values, name) ? String(values[name]) : mark));
  }

  // An interval is (-l, l) with l as the program printed it, inside is (0, l).
  const words = {
    terminalInput: Text('Ввод в терминал'),
    running: Text('Программа работает.'),
    ended: (code, why) => (why ? Text('Программа завершилась с кодом выхода {code}: {why}.', {code, why})
      : Text('Программа завершилась с кодом выхода {code}.', {code})),
    why: {
      [kExit.kExitUsage]: Text('параметры адреса не поняты (см. терминал)'),
      [kExit.kExitInvalidNumber]: Text('число не прочитано — пишите его с точкой, например 1.5'),
      wholeNumber: Text('число не прочитано — нужно целое число от 1 до 100'),
      [kExit.kExitOverflow]: Text('слишком большой интервал: такое l программа не хранит'),
      [kExit.kExitInvalidOperation]: Text('слишком большой интервал: для такого l нет сетки'),
      [kExit.kExitCtrlBreak]: Text('прервано клавишами Ctrl-C'),
      memory: Text('не хватило памяти'),
      error: Text('сбой программы'),
    },
    // the page's own line in the terminal when the run could not go on
    stopped: (what) => Text('выполнение прервано: {what}', {what}),
    uncaught: Text('неперехваченное исключение'),
    allOnScreen: (orders) => Text('На рисунке {orders}.', {orders}),
    functionOnScreen: () => Text('На рисунке только функция f.', {function: FunctionWords()}),
    oneOnScreen: (k, count) => Text('На рисунке S_{k}, рисунок {picture} из {count}. Следующий — Enter или касание рисунка.', {k, picture: k + 1, count}),
    captionOfF: (interval) => Text('{function} f на {interval}.', {function: FunctionWords(), interval}),
    finding: (orders, interval, k, inside) => Text('{function} f и {orders} на {interval}; наибольшее значение S_{k} внутри {inside} ищется…', {function: FunctionWords(), orders, interval, k, inside}),
    largest: (orders, interval, k, inside, value) => Text('{function} f и {orders} на {interval}; наибольшее значение S_{k} внутри {inside}: {value}.', {function: FunctionWords(), orders, interval, k, inside, value}),
    noGrid: (orders, interval) => Text('{function} f и {orders} на {interval}.', {function: FunctionWords(), orders, interval}),
    // exploring the orders
    exploring: (k, n, largest, rms) => Text('S_{k} (n = {n}): наибольшее {largest}, ср. кв. ошибка {rms}. Esc, q или Enter — конец.', {k, n, largest, rms}),
    exploredCurve: (k, interval, inside, largest, rms) => Text('{function} f и S_{k} на {interval}; наибольшее значение S_{k} внутри {inside}: {largest}, среднеквадратичная ошибка {rms}.', {function: FunctionWords(), k, interval, inside, largest, rms}),
    exploredSpectrum: (k, n, interval, inside, largest, rms) => Text('Спектр коэффициентов a_k и b_k ряда на {interval}, k = {from} … {n}, отмечен порядок {k}; наибольшее значение S_{k} внутри {inside}: {largest}, среднеквадратичная ошибка {rms}.', {interval, from: SpectrumFrom(), n, k, inside, largest, rms}),
    orderValue: (k, n) => Text('S_{k} (n = {n})', {k, n}),
    listen: (k, hz) => Text('Слушать S_{k}, {hz} Гц (p)', {k, hz}),
    none: Text('нет'),
    // the teacher's link
    linkTyped: (values) => Text('Из ссылки набрано: {values}.', {values}),
    linkNotTyped: (names) => Text('Не набрано: {names} — программа ждёт ответа.', {names}),
    linkEmpty: (name) => Text('{name} (пусто)', {name}),
    linkAfterMissing: (name) => Text('{name} (после пропущенного)', {name}),
    linkModeEnds: (mode) => Text('mode = {mode} — не 1 и не 2: программа завершится после ряда.', {mode}),
    linkIgnored: (names) => Text('Не для программы, пропущено: {names}.', {names}),
    linkCopied: Text('Ссылка скопирована. Ссылка на то, что на экране:'),
    linkShown: Text('Ссылка на то, что на экране:'),
    qrCode: (link) => Text('QR-код ссылки: {link}', {link}),
    // the listing as a table
    listingCaption: (n) => Text('Коэффициенты ряда, k = 0 … {n}, как в распечатке', {n}),
    listingSummary: (count) => Plural(count, ['Ряд из {count} строки коэффициентов — таблица под терминалом.',
      'Ряд из {count} строк коэффициентов — таблица под терминалом.',
      'Ряд из {count} строк коэффициентов — таблица под терминалом.'], {count}),
    // what a sighted student reads off the picture
    peak: (k, x, value, zero) => Text('Пик S_{k} у скачка в 0 — при x ≈ {x} (S_{k} ≈ {value}); с ростом k пик ближе к 0, а выброс остаётся около 1.18, тогда как вдали от скачка S_k приближается к f. S_{k}(0) = {zero}.', {k, x, value, zero}),
    noPeak: (k, zero) => Text('S_{k} — постоянная {zero}: пика у скачка нет.', {k, zero}),
    spectrumTerms: (b, a) => (a ? Text('Ненулевые b_k: {b}; ненулевые a_k: {a}.', {b, a})
      : Text('Ненулевые b_k: {b}; все a_k — 0.00.', {b})),
    atZero: (k, value) => Text('S_{k}(0) = {value}.', {k, value}),
    functions: {step: Text('Ступенчатая функция'), sawtooth: Text('Пилообразная функция'),
      triangle: Text('Треугольная функция'), pulse: Text('Прямоугольный импульс'), parabola: Text('Парабола')},
  };

  // The texts of the page's own elements and attributes: the markup's Russian, each text that
  // is a source of the catalogue replaced by its translation (its blanks around kept).
  function UseLanguage() {
    document.documentElement.lang = language;
    languageMenu.value = language;
    const manifest = languageMenu.selectedOptions[0]?.dataset.manifest;
    if (manifest) document.querySelector('link[rel=manifest]').href = manifest;
    if (language === 'ru') return;
    const Translated = (text) => {
      const source = text.trim();
      if (!Object.hasOwn(catalogue, source)) return text;
      const at = text.indexOf(source);
      return text.slice(0, at) + catalogue[source] + text.slice(at + source.length);
    };
    const texts = document.createTreeWalker(document.documentElement, NodeFilter.SHOW_TEXT);
    for (let node = texts.nextNode(); node; node = texts.nextNode()) {
      const translated = Translated(node.nodeValue);
      if (translated !== node.nodeValue) node.nodeValue = translated;
    }
    for (const element of document.querySelectorAll('[content], [aria-label], [title], [alt], [placeholder]')) {
      for (const name of ['content', 'aria-label', 'title', 'alt', 'placeholder']) {
        const value = element.getAttribute(name);
        if (value !== null && Translated(value) !== value) element.setAttribute(name, Translated(value));
      }
    }
  }
  // The menu: the page again in the language chosen, the rest of its address kept, the choice
  // remembered for the addresses that name none.
  languageMenu.addEventListener('change', () => {
    const code = languageMenu.value;
    RememberLanguage(code);
    const others = window.location.search.slice(1).split('&')
      .filter((part) => part !== '' && part !== 'lang' && !part.startsWith('lang='));
    window.location.search = `?${[`lang=${encodeURIComponent(code)}`, ...others].join('&')}`;
  });

  // The largest font size (in steps of a quarter pixel) at which the terminal's 80 x 25 cells
  // fit in its box, measured as the widget measures them.
  function FittingFontSize(box) {
    const context = new OffscreenCanvas(1, 1).getContext('2d');
    const ratio = window.devicePixelRatio || 1;
    const fits = (size) => {
      context.font = `${size}px ${kFontFamily}`;
      const metrics = context.measureText('W');
      const cellHeight = Math.ceil((metrics.fontBoundingBoxAscent +
        metrics.fontBoundingBoxDescent) * ratio) / ratio;
      return Math.round(metrics.width * ratio * kColumns) / ratio <= box.width &&
        cellHeight * kRows <= box.height;
    };
    let size = 16;
    while (size > 4 && !fits(size)) size -= 0.25;
    return size;
  }

  UseLanguage();
  const wasmFile = document.currentScript?.dataset.wasm || 'fourier.wasm';
  const terminalBox = document.getElementById('terminal');
  Terminal.strings.promptLabel = words.terminalInput;
  const BoxFontSize = () => FittingFontSize({
    width: parseFloat(getComputedStyle(terminalBox).width),
    height: parseFloat(getComputedStyle(terminalBox).height),
  });
  const terminal = new Terminal({
    cols: kColumns,
    rows: kRows,
    scrollback: 10000,
    fontFamily: kFontFamily,
    fontSize: BoxFontSize(),
  });
  terminal.open(terminalBox);

  // The reading view: where the terminal's cells would be smaller than 11 pixels (a phone, a
  // high zoom: a window at most 560 pixels wide, the style sheet's query) the terminal's text
  // is shown as the screen has it, its lines reflowed at the page's own size (a line the
  // terminal wrapped is one line), and the answers typed on a line of their own, each key going
  // to the program as the terminal's would. The terminal goes on under it at its 80 columns, out
  // of sight, unreachable by Tab.
  const kReadingView = window.matchMedia('(max-width: 560px)');
  const reading = document.getElementById('reading');
  const answerLine = document.getElementById('answer');
  const readingView = {
    on: false,
    pending: false,
    choose() {
      const on = kReadingView.matches;
      if (on === this.on) return;
      const focused = document.activeElement === answerLine || terminalBox.contains(document.activeElement);
      this.on = on;
      terminalBox.inert = on;
      if (on) this.update();
      if (focused) this.focus();
    },
    focus() {
      // Without scrolling: the page stays at its top when it loads.
      (this.on ? answerLine : terminal.textarea)?.focus({preventScroll: true});
    },
    // After each write the terminal has taken in, once a frame.
    update() {
      if (!this.on || this.pending) return;
      this.pending = true;
      requestAnimationFrame(() => {
        this.pending = false;
        const lines = LogicalLines();
        while (lines.length > 0 && lines[lines.length - 1] === '') lines.pop();
        reading.textContent = lines.join('\n');
        reading.scrollTop = reading.scrollHeight;
      });
    },
  };
  // The box follows the window's width (a phone turned, say): the cells follow the box.
  let resizing = null;
  window.addEventListener('resize', () => {
    clearTimeout(resizing);
    resizing = setTimeout(() => {
      const size = BoxFontSize();
      if (size !== terminal.options.fontSize) terminal.options.fontSize = size;
    }, 100);
  });
  kReadingView.addEventListener('change', () => readingView.choose());
  // Tab and Shift-Tab move the focus on, as everywhere on the page (the program ignores Tab).
  terminal.attachCustomKeyEventHandler((event) => event.key !== 'Tab');
  const canvas = document.getElementById('picture');
  const context = canvas.getContext('2d');
  const caption = document.getElementById('picture-caption');
  const statusLine = document.getElementById('status');
  const againButton = document.getElementById('again');
  const saveLink = document.getElementById('save');
  // The last finished picture as SVG, from the program: its link's address, made anew each time
  // (shown with the PNG's, which the picture's finishing shows).
  const saveSvgLink = document.getElementById('save-svg');
  const table = document.getElementById('table');
  const tableText = document.getElementById('table-text');
  const tableLink = document.getElementById('save-table');
  const noPictureYet = caption.textContent;
  const linkNote = document.getElementById('link-note');
  const againLinkButton = document.getElementById('again-link');
  const copyLinkButton = document.getElementById('copy-link');
  const share = document.getElementById('share');
  const shareLink = document.getElementById('share-link');
  const shareCode = document.getElementById('share-code');
  const listingBox = document.getElementById('listing');
  const listingTable = document.getElementById('listing-table');
  const pictureDetails = document.getElementById('picture-details');
  let listingRows = [];  // [k, a_k, b_k] as the listing prints them

  // The status line is written only when its words change: a screen reader says them once.
  function SetStatus(text) {
    if (statusLine.textContent !== text) statusLine.textContent = text;
  }
  // The same for what changes often (the exploring's steps): at once after a rest, else once
  // the changes rest for kSettledStatusMs.
  let statusTimer = null;
  let settledAt = -Infinity;
  const kSettledStatusMs = 500;
  function SetStatusSettled(text) {
    clearTimeout(statusTimer);
    const write = () => {
      SetStatus(text);
      settledAt = performance.now();
    };
    if (performance.now() - settledAt >= kSettledStatusMs) write();
    else statusTimer = setTimeout(write, kSettledStatusMs);
  }
  const encoder = new TextEncoder();

  // The address as a lesson. The program's own options go on its command line (?lang=en&fit
  // runs `fourier --lang=en --fit`; a switch given 0, false, no or off is left out, explore
  // too, which the page's choice passes); l, n and mode are typed at the prompts as a student
  // types them (l and n with Enter), as far as each is given and not empty, the rest left to
  // the student; start and spectrum are the page's own; anything else (fbclid, utm_source, …,
  // added on the way) is ignored. The notes say what was typed, what not, and what ignored.
  // The language the page chose itself (for ?lang=auto, or the menu's choice where the address
  // names none) goes to the program as --lang= as well.
  function ReadLink(parameters) {
    const link = {options: [], optionParameters: [], explore: false, answers: [], notes: [],
      start: null, spectrum: false};
    const ignored = [];
    for (const [name, value] of parameters) {
      if (kTypedParameters.includes(name) || kPageParameters.includes(name)) continue;
      if (!Object.hasOwn(kOptions, name)) {
        ignored.push(name);
      } else if (kOptions[name]) {
        if (name !== 'lang' || value !== 'auto') link.options.push(`--${name}=${value}`);
        link.optionParameters.push([name, value]);
      } else if (kOffWords.includes(value.toLowerCase())) {
        if (name === 'explore') link.explore = false;
      } else if (name === 'explore') {
        link.explore = true;
      } else {
        link.options.push(`--${name}`);
        link.optionParameters.push([name, '']);
      }
    }
    // The language the page chose itself (the browser's, or the menu's last choice): the
    // program's too, and the link of the screen names it.
    const namedLanguage = parameters.get('lang');
    if ((namedLanguage === null || namedLanguage === 'auto') && language !== 'ru') {
      link.options.unshift(`--lang=${language}`);
    }
    if (namedLanguage === null && language !== 'ru') link.optionParameters.unshift(['lang', language]);
    const typed = [];
    const notTyped = [];
    let stopped = false;  // at an answer missing or empty: the student answers from there on
    for (const name of kTypedParameters) {
      const value = parameters.get(name);
      if (!stopped && value) {
        link.answers.push(value + (name === 'mode' ? '' : '\r'));
        typed.push(`${name} = ${value}`);
        if (name === 'mode' && value !== '1' && value !== '2') link.modeEnds = value;
        continue;
      }
      if (value === '' && !stopped) notTyped.push(words.linkEmpty(name));
      else if (value !== null && stopped) notTyped.push(words.linkAfterMissing(name));
      stopped = true;
    }
    const start = parameters.get('start');
    if (start !== null && /^\d+$/u.test(start)) link.start = Number(start);
    link.spectrum = parameters.has('spectrum') &&
      !kOffWords.includes(parameters.get('spectrum').toLowerCase());
    if (typed.length > 0) link.notes.push(words.linkTyped(typed.join(', ')));
    if (notTyped.length > 0) link.notes.push(words.linkNotTyped(notTyped.join(', ')));
    if (link.modeEnds !== undefined) link.notes.push(words.linkModeEnds(link.modeEnds));
    if (ignored.length > 0) link.notes.push(words.linkIgnored(ignored.join(', ')));
    return link;
  }
  const link = ReadLink(address);

  // The address of what the run shows: the link's options, the run's function, the exploring, l,
  // n and mode as the program took them, and while it explores the order and the view (start,
  // spectrum).
  function LinkOfTheScreen(shown) {
    // The function is the run's own, named by the link or chosen from the menu.
    const parameters = link.optionParameters.filter(([name]) => name !== 'function');
    if (shown.function) parameters.push(['function', shown.function]);
    if (shown.explores) parameters.push(['explore', '']);
    if (shown.listing) parameters.push(['l', shown.listing.l], ['n', String(shown.listing.n)]);
    if (shown.listing && shown.mode) parameters.push(['mode', String(shown.mode)]);
    if (shown.explored && shown.running) {
      parameters.push(['start', String(shown.explored.order)]);
      if (shown.explored.spectrum) parameters.push(['spectrum', '']);
    }
    const query = parameters.map(([name, value]) => (value === ''
      ? encodeURIComponent(name) : `${encodeURIComponent(name)}=${encodeURIComponent(value)}`));
    return `${window.location.origin}${window.location.pathname}` +
      (query.length > 0 ? `?${query.join('&')}` : '');
  }

  // S_from ... S_to as the words name them.
  function Orders(from, to) {
    return from === to ? `S_${from}` : `S_${from} … S_${to}`;
  }

  const Minus = (text) => text.replace(/-/gu, '−');
  // (-l, l), and (0, l), with l as the program printed it.
  function Interval(l) {
    return l.startsWith('-') ? `(${Minus(l.slice(1))}, ${Minus(l)})` : `(−${l}, ${l})`;
  }
  function Inside(l) {
    return `(0, ${Minus(l)})`;
  }

  // The terminal's lines as a screen shows them: a line the terminal wrapped is one line.
  function LogicalLines() {
    const buffer = terminal.buffer.active;
    const lines = [];
    for (let i = 0; i < buffer.length; ++i) {
      const line = buffer.getLine(i);
      const text = line.translateToString(true);
      if (line.isWrapped && lines.length > 0) lines[lines.length - 1] += text;
      else lines.push(text);
    }
    return lines.map((line) => line.trimEnd());
  }

  // A line of the listing: the constant term, or the terms of order k (their coefficients as
  // the listing prints them).
  const kConstantLine = /^\s*(\S+) \+\s*$/u;
  const kPartialTermsLine = /^\s*\S+\* cos\(\d+pi\*x\/l\)/u;
  const kTermsLine = /^\s*(\S+)\* cos\((\d+)pi\*x\/l\)\s+(\S+)\* sin\(\d+pi\*x\/l\)\s*$/u;

  // The listing as a table of k, a_k and b_k, their cells the listing's own strings.
  function ShowListing(n) {
    const rows = [];
    for (const line of LogicalLines()) {
      const constant = line.match(kConstantLine);
      const terms = line.match(kTermsLine);
      if (constant) rows.splice(0, rows.length, ['0', constant[1], '']);
      else if (terms && rows.length > 0) rows.push([terms[2], terms[1], terms[3]]);
    }
    if (rows.length === 0) return;
    const cell = (tag, text, scope) => {
      const element = document.createElement(tag);
      element.textContent = text;
      if (scope) element.scope = scope;
      return element;
    };
    const caption = cell('caption', words.listingCaption(rows.length - 1));
    const head = document.createElement('thead');
    head.append(document.createElement('tr'));
    head.firstChild.append(...['k', 'a_k', 'b_k'].map((name) => cell('th', name, 'col')));
    const body = document.createElement('tbody');
    for (const [k, a, b] of rows) {
      const row = document.createElement('tr');
      row.append(cell('th', k, 'row'), cell('td', a), cell('td', b));
      body.append(row);
    }
    listingTable.replaceChildren(caption, head, body);
    listingRows = rows;
    listingBox.hidden = false;
  }

  function ClearListing() {
    listingRows = [];
    listingBox.hidden = true;
    listingTable.replaceChildren();
  }

  // S_k from the listed coefficients (doubles) at x.
  function SumAt(listing, k, x) {
    const l = Number(listing.l);
    let sum = listing.a[0];
    for (let j = 1; j <= Math.min(k, listing.a.length - 1); ++j) {
      const t = (j * Math.PI * x) / l;
      sum += listing.a[j] * Math.cos(t) + listing.b[j] * Math.sin(t);
    }
    return sum;
  }
  // What a sighted student reads off S_k's curve: where its first peak to the right of the
  // jump at 0 lies (the first maximum, found in steps of l / 4000), its value, and S_k(0); for a
  // function other than the step, which has no jump at 0, S_k(0) alone.
  function CurveDetails(listing, k) {
    const atZero = SumAt(listing, k, 0).toFixed(2);
    if (runFunction !== 'step') return words.atZero(k, Minus(atZero));
    if (k === 0 || listing.a.length < 2) return words.noPeak(k, atZero);
    const l = Math.abs(Number(listing.l));
    const step = l / 4000;
    let x = step;
    while (x + step < l && SumAt(listing, k, x + step) >= SumAt(listing, k, x)) x += step;
    return words.peak(k, Minus(x.toPrecision(3)), SumAt(listing, k, x).toFixed(3), Minus(atZero));
  }
  // The spectrum's: the non-zero coefficients as the listing prints them.
  function SpectrumDetails(highest) {
    const nonZero = (column, name) => listingRows
      .filter((row) => Number(row[0]) >= 1 && Number(row[0]) <= highest && Number(row[column]) !== 0)
      .map((row) => `${name}_${row[0]} = ${Minus(row[column])}`);
    const [a, b] = [nonZero(1, 'a'), nonZero(2, 'b')];
    return words.spectrumTerms(b.length > 0 ? b.join(', ') : words.none, a.length > 0 ? a.join(', ') : null);
  }
  function ShowDetails(text) {
    if (pictureDetails.textContent !== text) pictureDetails.textContent = text;
  }

  // The terminal's text for screen readers, a line at a time in a log (a live region): each line
  // once it is complete, and the line the program waits on (a prompt) once the output pauses
  // before anything is typed on it; the line being typed is left alone until Enter completes
  // it. A listing of more than kShortListing orders is one line that points to its table. The
  // terminal's own rows are hidden from them. The log keeps the last kKeptLines lines.
  class Transcript {
    static kKeptLines = 500;
    static kPauseMs = 100;
    static kShortListing = 10;

    constructor(log) {
      this.log = log;
      this.next = 0;  // the buffer's line up to which the log has the complete lines
      this.waiting = null;  // {line, element}: the partial line announced, if any
      this.timer = null;
      this.typed = false;  // a key was typed since the last complete line
      this.terms = [];  // the listing's lines of terms, held until the listing ends
    }
    clear() {
      this.log.replaceChildren();
      this.next = 0;
      this.waiting = null;
      this.typed = false;
      this.terms = [];
    }
    keyTyped() {
      this.typed = true;
    }
    // After each write that the terminal has taken in.
    update() {
      this.completeUpToCursor();
      clearTimeout(this.timer);
      this.timer = setTimeout(() => this.pause(), Transcript.kPauseMs);
    }
    // The lines above the cursor are complete; a cursor above the lines taken went back up.
    completeUpToCursor() {
      const buffer = terminal.buffer.active;
      const cursorLine = buffer.baseY + buffer.cursorY;
      if (cursorLine < this.next) {
        this.next = cursorLine;
        this.waiting = null;
      }
      for (; this.next < cursorLine; ++this.next) this.complete(this.next, this.text(this.next));
    }
    // The screen is about to be cleared: its lines start again at its top.
    screenCleared() {
      this.completeUpToCursor();
      this.next = terminal.buffer.active.baseY;
      this.waiting = null;
    }
    text(line) {
      return terminal.buffer.active.getLine(line)?.translateToString(true).trimEnd() ?? '';
    }
    complete(line, text) {
      this.typed = false;
      if (this.waiting?.line === line) {
        this.waiting.element.textContent = text;  // a change, not an addition: not announced
        this.waiting = null;
      } else if (kTermsLine.test(text)) {
        this.terms.push(text);
      } else if (text.trim() !== '') {
        this.endListing();
        this.add(text);
      }
    }
    // The listing's lines of terms, or its one line when it is long.
    endListing() {
      const terms = this.terms;
      this.terms = [];
      if (terms.length > Transcript.kShortListing) this.add(words.listingSummary(terms.length + 1));
      else for (const text of terms) this.add(text);
    }
    pause() {
      const buffer = terminal.buffer.active;
      const line = buffer.baseY + buffer.cursorY;
      const text = this.text(line);
      // A listing's line half written is no prompt: it comes whole, with its listing.
      if (this.waiting?.line === line || this.typed || kPartialTermsLine.test(text)) return;
      if (text.trim() !== '') this.waiting = {line, element: this.add(text)};
    }
    add(text) {
      const element = document.createElement('p');
      element.textContent = text;
      this.log.append(element);
      while (this.log.childElementCount > Transcript.kKeptLines) this.log.firstElementChild.remove();
      return element;
    }
  }
  const transcript = new Transcript(document.getElementById('transcript'));
  // Before the cursor goes home, and before the screen is cleared (ESC [ H ESC [ 2 J), the
  // transcript takes the lines written so far; the terminal then does as it always does.
  terminal.parser.registerCsiHandler({final: 'H'}, () => {
    transcript.completeUpToCursor();
    return false;
  });
  terminal.parser.registerCsiHandler({final: 'J'}, (params) => {
    if (params[0] === 2) transcript.screenCleared();
    return false;
  });

  // A turn of the page's event loop for a program at work: a message to itself is a task of its
  // own, after the events and the drawing that wait, without the 4 ms that nested timers wait.
  const breaks = new MessageChannel();
  const breaksWaiting = [];
  breaks.port1.onmessage = () => breaksWaiting.shift()();
  function TakeWorkBreak() {
    return new Promise((resolve) => {
      breaksWaiting.push(resolve);
      breaks.port2.postMessage(null);
    });
  }

  // The canvas's picture from palette indices: each pixel one 32-bit store of its colour's RGBA
  // bytes (in the machine's byte order), into an image kept from picture to picture.
  const canvasPicture = {
    image: null,
    pixels: null,
    colours: new Uint32Array(16),
    show(indices, palette) {
      if (!this.image) {
        this.image = context.createImageData(kWidth, kHeight);
        this.pixels = new Uint32Array(this.image.data.buffer);
      }
      const rgba = new Uint8Array(this.colours.buffer);
      for (let colour = 0; colour < 16; ++colour) {
        rgba.set(palette.subarray(3 * colour, 3 * colour + 3), 4 * colour);
        rgba[4 * colour + 3] = 255;
      }
      const {pixels, colours} = this;
      for (let i = 0; i < pixels.length; ++i) pixels[i] = colours[indices[i] & 15];
      context.putImageData(this.image, 0, 0);
    },
  };

  // One run of the program: what the page holds for it (Module.page in the program).
  class Run {
    constructor() {
      this.chunks = [];  // typed bytes, each key's bytes in one chunk
      this.pictures = 0;
      this.exitCode = null;
      this.stopReason = null;  // why the run could not go on, if it could not
      this.description = null;  // what the picture on the canvas shows (describePicture)
      this.wakeReader = null;  // ends the program's wait for a key, while it waits
      this.unwritten = [];  // the program's text not yet given to the terminal
      this.listing = null;  // l and n as the program took them, once listed
      this.mode = null;  // 1 or 2, once a picture is drawn
      this.explores = false;
      this.linesSinceClear = 0;
    }
    get running() {
      return this.exitCode === null;
    }
    type(text) {
      if (!this.running || text.length === 0) return;
      transcript.keyTyped();
      this.chunks.push(encoder.encode(text));
      this.wakeReader?.();
    }
    // The program's wait for a key: over once one is typed, or after ms milliseconds.
    typedOrAfter(ms) {
      return new Promise((resolve) => {
        if (this.inputWaiting()) return resolve();
        const timer = setTimeout(() => this.wakeReader(), ms);
        this.wakeReader = () => {
          clearTimeout(timer);
          this.wakeReader = null;
          resolve();
        };
      });
    }
    // Moves whole chunks (and, for a chunk longer than the buffer, its start) into buffer.
    takeInput(buffer) {
      let count = 0;
      while (this.chunks.length > 0 && count < buffer.length) {
        const chunk = this.chunks[0];
        const taken = Math.min(chunk.length, buffer.length - count);
        if (taken < chunk.length && count > 0) break;
        buffer.set(chunk.subarray(0, taken), count);
        count += taken;
        if (taken === chunk.length) this.chunks.shift();
        else this.chunks[0] = chunk.subarray(taken);
      }
      return count;
    }
    inputWaiting() {
      return this.chunks.length > 0;
    }
    takeWorkBreak() {
      return TakeWorkBreak();
    }
    // The program's text goes to the terminal in one piece for each time the program lets the
    // page run: the terminal parses one write, and the transcript follows once.
    write(bytes) {
      if (this.unwritten.length === 0) queueMicrotask(() => this.writeUnwritten());
      this.unwritten.push(bytes);
      this.countLines(bytes);
    }
    // The lines the program has ended since it last cleared the screen (the dialogue's first
    // prompt comes after a clear): a prompt and its echoed answer are two.
    countLines(bytes) {
      for (let i = 0; i < bytes.length; ++i) {
        if (bytes[i] === 0x0a) ++this.linesSinceClear;
        else if (bytes[i] === 0x1b && bytes[i + 1] === 0x5b && bytes[i + 2] === 0x32 && bytes[i + 3] === 0x4a) {
          this.linesSinceClear = 0;
        }
      }
    }
    // How many answers the dialogue had taken when a line of its own (an error report) ended it.
    answeredLines() {
      return Math.floor(this.linesSinceClear / 2);
    }
    writeLine(text) {
      this.write(encoder.encode(text.replace(/\n/g, '\r\n') + '\r\n'));
    }
    writeUnwritten() {
      const pieces = this.unwritten;
      this.unwritten = [];
      let bytes = pieces[0];
      if (pieces.length > 1) {
        bytes = new Uint8Array(pieces.reduce((size, piece) => size + piece.length, 0));
        let at = 0;
        for (const piece of pieces) {
          bytes.set(piece, at);
          at += piece.length;
        }
      }
      terminal.write(bytes, () => {
        transcript.update();
        readingView.update();
      });
    }
    // The listing is written (l as text, n): its table follows once the terminal has its lines.
    listed(listing) {
      if (!this.running) return;
      this.listing = listing;
      SetMoment('mode');
      queueMicrotask(() => terminal.write('', () => ShowListing(listing.n)));
    }
    showPicture(indices, palette) {
      canvasPicture.show(indices, palette);
    }
    offerSvg(bytes) {
      if (saveSvgLink.href.startsWith('blob:')) URL.revokeObjectURL(saveSvgLink.href);
      saveSvgLink.href = URL.createObjectURL(new Blob([bytes], {type: 'image/svg+xml'}));
    }
    // Each finished picture is on the canvas now, and in view; an event tells whoever watches.
    pictureFinished() {
      ++this.pictures;
      saveLink.parentElement.hidden = false;
      BringIntoView(canvas);
      window.dispatchEvent(new CustomEvent('fourier-picture', {detail: this.pictures}));
    }
    // What the picture shows, from the program: S_from ... S_to of S_0 ... S_top on (-l, l),
    // all of them at once or one; once found (complete), S_to's largest value inside (0, l)
    // (largest NaN: there is no grid point inside).
    describePicture(description) {
      if (!this.running) return;
      this.description = description;
      const {all, from, to, top, l, largest, largestText, complete} = description;
      let text = words.captionOfF(Interval(l));
      if (to >= from && complete && Number.isNaN(largest)) text = words.noGrid(Orders(from, to), Interval(l));
      else if (to >= from && complete) text = words.largest(Orders(from, to), Interval(l), to, Inside(l), largestText);
      else if (to >= from) text = words.finding(Orders(from, to), Interval(l), to, Inside(l));
      caption.textContent = text;
      if (this.mode === null) this.mode = all ? 1 : 2;
      SetMoment('pictures');
      if (!all) SetStatus(words.oneOnScreen(from, top + 1));
      else SetStatus(to < from ? words.functionOnScreen() : words.allOnScreen(Orders(from, to)));
      if (this.listing && to >= from) ShowDetails(CurveDetails(this.listing, to));
      if (complete) window.dispatchEvent(new CustomEvent('fourier-described', {detail: text}));
    }
    // The table in CSV (its UTF-8 bytes) below the terminal; the link saves the same bytes.
    showTable(bytes) {
      if (!this.running) return;
      tableText.textContent = new TextDecoder().decode(bytes);
      tableLink.href = URL.createObjectURL(new Blob([bytes], {type: 'text/csv'}));
      table.hidden = false;
    }
    // Exploring the orders: the picture on the canvas shows order `order` of 0 ... highest as
    // its curve or the spectrum, with the order's largest value inside (0, l) and RMS error (NaN
    // where there is none) and the texts the picture's readout writes for them.
    describeOrder(shown) {
      if (!this.running) return;
      this.explored = shown;
      SetMoment('exploring');
      const {order, highest, spectrum, l, largest, largestText, rms, rmsText} = shown;
      const [largestWords, rmsWords] = [[largest, largestText], [rms, rmsText]]
        .map(([value, text]) => (Number.isNaN(value) ? words.none : text));
      const text = spectrum
        ? words.exploredSpectrum(order, highest, Interval(l), Inside(l), largestWords, rmsWords)
        : words.exploredCurve(order, Interval(l), Inside(l), largestWords, rmsWords);
      caption.textContent = text;
      if (this.listing) {
        ShowDetails(spectrum ? SpectrumDetails(highest) : CurveDetails(this.listing, order));
      }
      SetStatusSettled(words.exploring(order, highest, largestWords, rmsWords));
      explorer.shown(shown);
      window.dispatchEvent(new CustomEvent('fourier-described', {detail: text}));
    }
    // The exploring's sounds (see `sound` below): what Listen plays, the samples to play.
    offerSound(order, toneHz) {
      if (this.running) sound.offer(order, toneHz);
    }
    playSound(samples, rate) {
      if (this.running) sound.play(samples, rate);
    }
    stopSound() {
      sound.stop();
    }
    // Why the run could not go on, told before its exit code: 'memory' or 'error'.
    noteStop(why) {
      if (this.running) this.stopReason = why;
    }
    runEnded(code) {
      if (!this.running) return;
      this.exitCode = code;
      let why = words.why[code === kExitStopped ? this.stopReason : code];
      if (code === kExit.kExitInvalidNumber && this.answeredLines() >= 2) why = words.why.wholeNumber;
      clearTimeout(statusTimer);
      // A listing cut short by the end: heard once the terminal has all of it.
      queueMicrotask(() => terminal.write('', () => transcript.endListing()));
      SetStatus(words.ended(code, why));
      againButton.hidden = false;
      functionChoiceBox.hidden = false;
      ordersChoiceBox.hidden = false;
      againLinkButton.hidden = link.answers.length === 0;
      SetMoment('ended');
      explorer.runEnded();
      // Narrow, the rows above the picture grew: the picture stays in view.
      if (this.pictures > 0 && readingView.on) BringIntoView(canvas);
    }
    // The program could not go on: it aborted, or an error escaped it (thrown is what was
    // thrown: the runtime's error, or a C++ exception's address).
    stopped(thrown) {
      if (!this.running) return;
      const what = thrown instanceof Error ? thrown.message : words.uncaught;
      // The program's own way: its name, then the reason in the page's language.
      this.writeLine(`fourier: ${words.stopped(what)}`);
      this.noteStop(/memory/iu.test(what) ? 'memory' : 'error');
      this.runEnded(kExitStopped);
    }
  }

  // Scrolls the element into the visible part of the window (an on-screen keyboard leaves it
  // out) unless it is wholly there.
  function BringIntoView(element) {
    const box = element.getBoundingClientRect();
    const visible = window.visualViewport;
    const top = visible ? visible.offsetTop : 0;
    const height = visible ? visible.height : window.innerHeight;
    if (box.top < top || box.bottom > top + height) element.scrollIntoView({block: 'nearest'});
  }
  // The picture and the controls under it (the exploring's slider) in view together where they
  // fit, else the picture's top.
  function BringIntoViewWith(element, below) {
    const box = element.getBoundingClientRect();
    const bottom = below.getBoundingClientRect().bottom;
    const visible = window.visualViewport;
    const top = visible ? visible.offsetTop : 0;
    const height = visible ? visible.height : window.innerHeight;
    if (box.top >= top && bottom <= top + height) return;
    window.scrollBy(0, Math.min(box.top - top, bottom - (top + height)));
  }

  let run = null;

  // Exploring the orders: the checkbox asks for it in the next run, offered with "Run again"
  // (?explore checks it for the first run); once the program
  // explores, the slider and the button steer it with the keys its native form reads, each
  // key one step and one picture: '-' and '+', Home and End as the terminal sends them, 's'.
  const kExploreKeys = {down: '-', up: '+', first: '\x1b[H', last: '\x1b[F', view: 's',
    harmonic: 'h', gibbs: 'g', zoom: 'z'};
  // The function's menu: the address's choice for the first run, offered with "Run again".
  const functionChoice = document.getElementById('function-choice');
  const functionChoiceBox = functionChoice.parentElement;
  if (chosenFunction !== null) functionChoice.value = chosenFunction;
  functionChoice.addEventListener('change', () => { chosenFunction = functionChoice.value; });
  // The orders' field: the address's list for the first run, offered with "Run again".
  const ordersChoice = document.getElementById('orders-choice');
  const ordersChoiceBox = ordersChoice.parentElement;
  if (address.get('orders') !== null) ordersChoice.value = address.get('orders');
  const exploreChoice = document.getElementById('explore-choice');
  const exploreChoiceBox = exploreChoice.parentElement;
  const explorer = {
    box: document.getElementById('explore'),
    slider: document.getElementById('order'),
    spectrum: document.getElementById('spectrum'),
    // The keys h, g and z as buttons, each pressed while its view is on.
    toggles: ['harmonic', 'gibbs', 'zoom'].map((id) => document.getElementById(id)),
    target: 0,  // the order the keys sent so far lead to
    highest: 0,
    inFlight: 0,  // keys sent whose pictures have not come yet
    starting: null,  // {start, spectrum}: where the link's exploring starts
    // A new run: the controls hidden, their room kept if this run explores; from the link, the
    // order and the view it starts at.
    reset(asked, starting = null) {
      exploreChoiceBox.hidden = true;
      this.starting = asked ? starting : null;
      this.box.hidden = true;
      this.box.classList.toggle('asked', asked);
      this.slider.disabled = this.spectrum.disabled = false;
      for (const button of this.toggles) {
        button.disabled = false;
        button.setAttribute('aria-pressed', 'false');
      }
      this.inFlight = 0;
    },
    // An explored picture is on the canvas: the slider follows it once no sent key is pending.
    shown({order, highest, spectrum}) {
      if (this.box.hidden) {
        this.box.hidden = false;
        this.highest = this.slider.max = highest;
        BringIntoViewWith(canvas, this.box);
      }
      this.inFlight = Math.max(0, this.inFlight - 1);
      if (this.inFlight === 0) {
        this.target = order;
        this.slider.value = order;
      }
      const starting = this.starting;
      this.starting = null;
      if (starting?.start !== null && starting?.start !== undefined) {
        this.goTo(Math.min(starting.start, highest));
      }
      if (starting?.spectrum && !spectrum) this.send([kExploreKeys.view]);
      this.slider.setAttribute('aria-valuetext', words.orderValue(order, highest));
      this.spectrum.setAttribute('aria-pressed', String(spectrum));
    },
    // The run is over: the focus, if on the controls (or left nowhere), goes to "Run again".
    runEnded() {
      const focus = document.activeElement;
      const focusLeft = !this.box.hidden && (this.box.contains(focus) || focus === document.body);
      exploreChoiceBox.hidden = false;
      this.slider.disabled = this.spectrum.disabled = sound.button.disabled = true;
      for (const button of this.toggles) button.disabled = true;
      if (focusLeft) againButton.focus();
    },
    send(keys) {
      if (!run.running) return;
      this.inFlight += keys.length;
      for (const key of keys) run.type(key);
    },
    // To the slider's order by the fewest keys: steps from where the keys lead, or from 0 or
    // n after Home or End.
    goTo(to) {
      const steps = (from) => Array(Math.abs(to - from)).fill(to < from ? kExploreKeys.down : kExploreKeys.up);
      const ways = [steps(this.target)];
      if (this.target !== 0) ways.push([kExploreKeys.first, ...steps(0)]);
      if (this.target !== this.highest) ways.push([kExploreKeys.last, ...steps(this.highest)]);
      const fewest = ways.reduce((best, way) => (way.length < best.length ? way : best));
      this.target = to;
      this.send(fewest);
    },
  };
  explorer.slider.addEventListener('input', () => explorer.goTo(Number(explorer.slider.value)));
  explorer.spectrum.addEventListener('click', () => explorer.send([kExploreKeys.view]));
  for (const button of explorer.toggles) {
    button.addEventListener('click', () => {
      if (!run.running) return;
      button.setAttribute('aria-pressed', String(button.getAttribute('aria-pressed') !== 'true'));
      explorer.send([kExploreKeys[button.id]]);
    });
  }
  // The keys that end the exploring (and Ctrl-C, 's', 'h', 'g' and 'z') reach the program from the
  // slider too.
  explorer.slider.addEventListener('keydown', (event) => {
    const ending = {Escape: '\x1b', Enter: '\r', q: 'q', s: 's', h: 'h', g: 'g', z: 'z'}[event.key];
    const text = event.ctrlKey && event.key.toLowerCase() === 'c' ? '\x03' : ending;
    if (!text || !run.running) return;
    event.preventDefault();
    run.type(text);
  });
  // end of exploring the orders

  // Hearing the orders: "Listen" (and 'p' typed in the terminal) asks the program for the sound
  // of the order shown, and the program hands over its samples, the same that the native program
  // saves, to play with the Web Audio API. Browsers start audio only after a gesture of the
  // user's: the button's click wakes the audio, and a key typed is such a gesture as well.
  const sound = {
    button: document.getElementById('listen'),
    context: null,
    source: null,
    wake() {
      this.context ??= new AudioContext();
      if (this.context.state === 'suspended') this.context.resume();
    },
    offer(order, toneHz) {
      this.button.textContent = words.listen(order, toneHz);
      this.button.hidden = false;
      this.button.disabled = false;
    },
    play(samples, rate) {
      this.stop();
      this.wake();
      const buffer = this.context.createBuffer(1, samples.length, rate);
      buffer.copyToChannel(Float32Array.from(samples, (sample) => sample / 32768), 0);
      this.source = this.context.createBufferSource();
      this.source.buffer = buffer;
      this.source.connect(this.context.destination);
      this.source.start();
    },
    stop() {
      this.source?.stop();
      this.source = null;
    },
  };
  sound.button.addEventListener('click', () => {
    if (!run?.running) return;
    sound.wake();
    run.type('p');
  });
  // end of hearing the orders

  function ClearPicture() {
    context.fillStyle = '#000';
    context.fillRect(0, 0, kWidth, kHeight);
    caption.textContent = noPictureYet;
    saveLink.parentElement.hidden = true;  // "Save the picture" once there is one
    pictureDetails.textContent = '';
  }

  // No table until a run shows one.
  function ClearTable() {
    table.hidden = true;
    tableText.textContent = '';
    if (tableLink.href.startsWith('blob:')) URL.revokeObjectURL(tableLink.href);
    tableLink.href = '#';
  }

  // The program's WebAssembly, fetched once and kept for every run of this page: a new build of
  // the site (its worker in charge of this tab, its own cache in place of this build's, the old
  // files gone from the server) cannot take the page's build away. Undefined where the fetch
  // failed: the runtime then fetches it itself (and reports what fails), and the next run tries
  // again.
  let programBytes = null;
  function ProgramBytes() {
    programBytes ??= fetch(wasmFile)
      .then((response) => (response.ok ? response.arrayBuffer() : Promise.reject()))
      .catch(() => {
        programBytes = null;
        return undefined;
      });
    return programBytes;
  }

  // A run: with the link's answers (the first run, and the second button's), or the dialogue
  // empty for the student's own (Run again, Enter after a run).
  function Start(withLink = false) {
    run = new Run();
    terminal.reset();
    transcript.clear();
    ClearPicture();
    ClearTable();
    ClearListing();
    HideShare();
    linkNote.hidden = !withLink || link.notes.length === 0;
    explorer.reset(exploreChoice.checked, withLink ? link : null);
    functionChoiceBox.hidden = true;
    ordersChoiceBox.hidden = true;
    runFunction = chosenFunction ?? 'step';
    againButton.hidden = againLinkButton.hidden = true;
    clearTimeout(statusTimer);
    SetStatus(words.running);
    const thisRun = run;
    thisRun.explores = exploreChoice.checked;
    thisRun.function = chosenFunction;
    if (withLink) for (const answer of link.answers) thisRun.type(answer);
    ProgramBytes().then((wasmBinary) => FourierProgram({
      wasmBinary,
      arguments: [...link.options, ...(exploreChoice.checked ? ['--explore'] : []),
        ...(chosenFunction !== null ? [`--function=${chosenFunction}`] : []),
        ...(ordersChoice.value.trim() !== '' ? [`--orders=${ordersChoice.value.trim()}`] : [])],
      page: thisRun,
      locateFile: (file) => (file === 'fourier.wasm' ? wasmFile : file),
      print: (text) => thisRun.writeLine(text),
      printErr: (text) => thisRun.writeLine(text),
      // The runtime has written its "Aborted(...)" line already.
      onAbort: (what) => {
        thisRun.noteStop(/memory/iu.test(String(what)) ? 'memory' : 'error');
        thisRun.runEnded(kExitStopped);
      },
      // The runtime's way out: with an ExitStatus whenever main returns to the page (at each
      // sleep, and at its end, where the program has told its exit code already), with
      // anything else when that reached the page's event loop uncaught.
      quit: (status, thrown) => {
        if (thrown?.name !== 'ExitStatus') thisRun.stopped(thrown);
      },
    })).catch((error) => thisRun.stopped(error));  // it could not start
    SetMoment('number');
    readingView.update();
    readingView.focus();
  }

  // Keys from the terminal, the touch keys, the picture: to the program while it runs; after
  // the run, Enter starts the next.
  function Type(text) {
    if (run.running) run.type(text);
    else if (text.includes('\r')) Start();
  }

  // "Copy link": the link of what is on the screen, copied where the browser lets the page, and
  // shown with its QR code (drawn by the page, for a projector: students scan it).
  const qrcodeFile = document.currentScript?.dataset.qrcode || 'qrcode.js';
  let qrcodeLoaded = null;
  function LoadQrCode() {
    qrcodeLoaded ??= new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = qrcodeFile;
      script.onload = resolve;
      script.onerror = () => {
        qrcodeLoaded = null;
        reject(new Error('qrcode'));
      };
      document.head.append(script);
    });
    return qrcodeLoaded;
  }
  // The code's modules as black squares on white, four modules of quiet zone around them.
  function DrawQrCode(text) {
    const code = qrcode(0, 'M');
    code.addData(text);
    code.make();
    const modules = code.getModuleCount();
    const kModulePixels = 4;
    const kQuiet = 4;
    const size = (modules + 2 * kQuiet) * kModulePixels;
    shareCode.width = shareCode.height = size;
    const drawing = shareCode.getContext('2d');
    drawing.fillStyle = '#fff';
    drawing.fillRect(0, 0, size, size);
    drawing.fillStyle = '#000';
    for (let row = 0; row < modules; ++row) {
      for (let column = 0; column < modules; ++column) {
        if (code.isDark(row, column)) {
          drawing.fillRect((column + kQuiet) * kModulePixels, (row + kQuiet) * kModulePixels,
            kModulePixels, kModulePixels);
        }
      }
    }
  }
  function HideShare() {
    share.hidden = true;
  }
  async function CopyLink() {
    const text = LinkOfTheScreen(run);
    shareLink.href = shareLink.textContent = text;
    share.hidden = false;
    try {
      await navigator.clipboard.writeText(text);
      document.getElementById('share-words').textContent = words.linkCopied;
    } catch {
      document.getElementById('share-words').textContent = words.linkShown;
    }
    try {
      await LoadQrCode();
      DrawQrCode(text);
      shareCode.hidden = false;
      shareCode.setAttribute('aria-label', words.qrCode(text));
    } catch {
      shareCode.hidden = true;
    }
  }
  copyLinkButton.addEventListener('click', CopyLink);

  // Full screen: the picture alone, at 4:3 as on the page and as large as the screen allows
  // (1440 x 1080 on a 1920 x 1080 projector), its pixels crisp. Esc there only leaves the full
  // screen: the program does not get it.
  const fullScreenButton = document.getElementById('full-screen');
  fullScreenButton.hidden = !document.fullscreenEnabled;
  fullScreenButton.addEventListener('click', () => {
    document.getElementById('picture-frame').requestFullscreen?.().then(() => canvas.focus({preventScroll: true})).catch(() => {});
  });
  window.addEventListener('keydown', (event) => {
    if (event.key !== 'Escape' || !document.fullscreenElement) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    document.exitFullscreen().catch(() => {});
  }, true);

  terminal.onData(Type);
  const kNamedKeys = {Enter: '\r', Backspace: '\x7f', Escape: '\x1b', 'Ctrl-C': '\x03',
    ArrowLeft: '\x1b[D', ArrowRight: '\x1b[C', Home: '\x1b[H', End: '\x1b[F'};
  const touchKeys = [...document.querySelectorAll('.keys button')];
  for (const button of touchKeys) {
    // The focus stays where it is (the terminal or the answer line, and a phone's keyboard
    // with it).
    button.addEventListener('mousedown', (event) => event.preventDefault());
    button.addEventListener('click', () => Type(kNamedKeys[button.dataset.key] ?? button.dataset.key));
  }
  // The touch keys the moment needs ('number': l or n is asked for; 'mode': the question after
  // the listing; 'pictures': drawn, Enter for the next; 'exploring'; 'ended'); Ctrl-C always.
  function SetMoment(moment) {
    for (const button of touchKeys) {
      const moments = button.dataset.moments;
      button.hidden = moments !== undefined && !moments.split(' ').includes(moment);
    }
  }

  // The answer line: what is typed or put in (a phone's keyboard, a paste) goes to the program
  // at once, the line left empty; the keys the terminal sends for Enter, Backspace, Esc, the
  // arrows and Ctrl-C as well.
  answerLine.addEventListener('keydown', (event) => {
    let text = event.ctrlKey && event.key.toLowerCase() === 'c' ? '\x03' : kNamedKeys[event.key];
    if (event.ctrlKey && !text) return;
    if (!text || event.isComposing) return;
    event.preventDefault();
    Type(text);
  });
  const SendAnswerLine = () => {
    const text = answerLine.value;
    answerLine.value = '';
    if (text !== '') Type(text);
  };
  answerLine.addEventListener('input', (event) => {
    if (!event.isComposing) SendAnswerLine();
  });
  answerLine.addEventListener('compositionend', SendAnswerLine);
  // A tap on the reading view is one on the answer line (and raises a phone's keyboard).
  reading.addEventListener('click', () => answerLine.focus({preventScroll: true}));
  // A click or a tap on the picture is Enter; keys typed while it has the focus reach the
  // program as the terminal's do (characters, Enter, Backspace, Esc, Ctrl-C).
  canvas.addEventListener('click', () => Type('\r'));
  canvas.addEventListener('keydown', (event) => {
    let text = kNamedKeys[event.key];
    if (event.ctrlKey && event.key.toLowerCase() === 'c') text = '\x03';
    else if (!text && event.key.length === 1 && !event.ctrlKey && !event.altKey) text = event.key;
    if (!text) return;
    event.preventDefault();
    Type(text);
  });
  againButton.addEventListener('click', () => Start());
  againLinkButton.addEventListener('click', () => Start(true));
  saveLink.addEventListener('click', () => {
    saveLink.href = canvas.toDataURL('image/png');
  });

  // For the tests and the benchmark: the terminal and the current run.
  window.fourierPage = {terminal, get run() { return run; }};
  readingView.choose();
  exploreChoice.checked = link.explore;
  linkNote.textContent = link.notes.join(' ');
  Start(true);

  // Once loaded, the site is kept for visits without the network.
  if ('serviceWorker' in navigator) {
    window.addEventListener('load', () => {
      navigator.serviceWorker.register('sw.js').catch(() => {});
    });
  }
})();
