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
  // for; the others are options.
  const kTypedParameters = ['l', 'n', 'mode'];
  const kFontFamily = "'DejaVu Sans Mono', 'Liberation Mono', Menlo, Consolas, monospace";

  const address = new URLSearchParams(window.location.search);
  const language = address.get('lang') === 'en' ? 'en' : 'ru';

  // The page's own words in each language of the dialogue. An interval is (-l, l) with l as the
  // program printed it.
  const kWords = {
    ru: {
      terminalInput: 'Ввод в терминал',
      running: 'Программа работает.',
      ended: (code, why) => `Программа завершилась с кодом выхода ${code}${why ? `: ${why}` : ''}.`,
      why: {
        [kExit.kExitUsage]: 'параметры адреса не поняты (см. терминал)',
        [kExit.kExitInvalidNumber]: 'число не прочитано — пишите его с точкой, например 1.5',
        [kExit.kExitOverflow]: 'слишком большой интервал: такое l программа не хранит',
        [kExit.kExitInvalidOperation]: 'слишком большой интервал: для такого l нет сетки',
        [kExit.kExitCtrlBreak]: 'прервано клавишами Ctrl-C',
        memory: 'не хватило памяти',
        error: 'сбой программы',
      },
      allOnScreen: (orders) => `На рисунке ${orders}.`,
      oneOnScreen: (k, count) =>
        `На рисунке S_${k}, рисунок ${k + 1} из ${count}. Следующий — Enter или касание рисунка.`,
      noCurves: 'только функция f',
      caption: (orders, interval) => `Ступенчатая функция f и ${orders} на ${interval}`,
      captionOfF: (interval) => `Ступенчатая функция f на ${interval}`,
      largest: (k, inside, value) => `; наибольшее значение S_${k} внутри ${inside}: ${value}.`,
      finding: (k, inside) => `; наибольшее значение S_${k} внутри ${inside} ищется…`,
      // exploring the orders
      exploring: (k, n, largest, rms) =>
        `S_${k} (n = ${n}): наибольшее ${largest}, ср. кв. ошибка ${rms}. Esc, q или Enter — конец.`,
      exploredCurve: (k, interval) => `Ступенчатая функция f и S_${k} на ${interval}`,
      exploredSpectrum: (k, n, interval) =>
        `Спектр коэффициентов a_k и b_k ряда на ${interval}, k = 1 … ${n}, отмечен порядок ${k}`,
      exploredValues: (k, inside, largest, rms) =>
        `; наибольшее значение S_${k} внутри ${inside}: ${largest}, среднеквадратичная ошибка ${rms}.`,
      orderValue: (k, n) => `S_${k} (n = ${n})`,
      none: 'нет',
    },
    en: {
      terminalInput: 'Terminal input',
      running: 'The program is running.',
      ended: (code, why) => `The run ended with exit code ${code}${why ? `: ${why}` : ''}.`,
      why: {
        [kExit.kExitUsage]: 'the options in the address were not understood (see the terminal)',
        [kExit.kExitInvalidNumber]: 'not a number the program can read — use a point, as in 1.5',
        [kExit.kExitOverflow]: 'too large an interval: an l the program cannot store',
        [kExit.kExitInvalidOperation]: 'too large an interval: no grid can be laid over it',
        [kExit.kExitCtrlBreak]: 'stopped by Ctrl-C',
        memory: 'not enough memory',
        error: 'the program failed',
      },
      allOnScreen: (orders) => `On the picture: ${orders}.`,
      oneOnScreen: (k, count) =>
        `On the picture: S_${k}, picture ${k + 1} of ${count}. Enter, or a click or tap on the ` +
        'picture, for the next.',
      noCurves: 'the step function f alone',
      caption: (orders, interval) => `The step function f and ${orders} on ${interval}`,
      captionOfF: (interval) => `The step function f on ${interval}`,
      largest: (k, inside, value) => `; S_${k} reaches ${value} inside ${inside}.`,
      finding: (k, inside) => `; S_${k}'s largest value inside ${inside} is being found…`,
      // exploring the orders
      exploring: (k, n, largest, rms) =>
        `S_${k} (n = ${n}): largest ${largest}, RMS error ${rms}. Esc, q or Enter ends.`,
      exploredCurve: (k, interval) => `The step function f and S_${k} on ${interval}`,
      exploredSpectrum: (k, n, interval) =>
        `The spectrum of the coefficients a_k and b_k on ${interval}, k = 1 … ${n}, order ${k} marked`,
      exploredValues: (k, inside, largest, rms) =>
        `; S_${k} reaches ${largest} inside ${inside}, RMS error ${rms}.`,
      orderValue: (k, n) => `S_${k} (n = ${n})`,
      none: 'none',
    },
  };
  const words = kWords[language];

  // The texts of the page's own elements: Russian in the markup, English in data-en.
  function UseLanguage() {
    document.documentElement.lang = language;
    if (language === 'ru') return;
    for (const element of document.querySelectorAll('[data-en]')) {
      element.textContent = element.dataset.en;
    }
    document.title = document.getElementById('title').textContent;
  }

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
  // The box follows the window's width (a phone turned, say): the cells follow the box.
  let resizing = null;
  window.addEventListener('resize', () => {
    clearTimeout(resizing);
    resizing = setTimeout(() => {
      const size = BoxFontSize();
      if (size !== terminal.options.fontSize) terminal.options.fontSize = size;
    }, 100);
  });
  // Tab and Shift-Tab move the focus on, as everywhere on the page (the program ignores Tab).
  terminal.attachCustomKeyEventHandler((event) => event.key !== 'Tab');
  const canvas = document.getElementById('picture');
  const context = canvas.getContext('2d');
  const caption = document.getElementById('picture-caption');
  const statusLine = document.getElementById('status');
  const againButton = document.getElementById('again');
  const saveLink = document.getElementById('save');
  const table = document.getElementById('table');
  const tableText = document.getElementById('table-text');
  const tableLink = document.getElementById('save-table');
  const noPictureYet = caption.textContent;
  const encoder = new TextEncoder();

  // Every parameter of the address but the typed ones is an option: ?lang=en&fit runs
  // `fourier --lang=en --fit`.
  function ArgumentsOf(parameters) {
    const args = [];
    for (const [name, value] of parameters) {
      if (kTypedParameters.includes(name) || name === 'explore') continue;
      args.push(value === '' ? `--${name}` : `--${name}=${value}`);
    }
    return args;
  }

  // l, n and mode as a student would type them at the prompts (l and n with Enter), as far as
  // the address gives them in that order.
  function TypedAnswers(parameters) {
    const answers = [];
    for (const name of kTypedParameters) {
      if (!parameters.has(name)) break;
      answers.push(parameters.get(name) + (name === 'mode' ? '' : '\r'));
    }
    return answers;
  }

  // S_from ... S_to as the words name them.
  function Orders(from, to) {
    if (to < from) return words.noCurves;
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

  // The terminal's text for screen readers, a line at a time in a log (a live region): each line
  // once it is complete, and the line the program waits on (a prompt) once the output pauses;
  // a prompt's line, completed by the answer, is not announced again. The terminal's own rows
  // are hidden from them. The log keeps the last kKeptLines lines.
  class Transcript {
    static kKeptLines = 500;
    static kPauseMs = 100;

    constructor(log) {
      this.log = log;
      this.next = 0;  // the buffer's line up to which the log has the complete lines
      this.waiting = null;  // {line, element}: the partial line announced, if any
      this.timer = null;
    }
    clear() {
      this.log.replaceChildren();
      this.next = 0;
      this.waiting = null;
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
      if (this.waiting?.line === line) {
        this.waiting.element.textContent = text;  // a change, not an addition: not announced
        this.waiting = null;
      } else if (text.trim() !== '') {
        this.add(text);
      }
    }
    pause() {
      const buffer = terminal.buffer.active;
      const line = buffer.baseY + buffer.cursorY;
      const text = this.text(line);
      if (this.waiting?.line === line) this.waiting.element.textContent = text;
      else if (text.trim() !== '') this.waiting = {line, element: this.add(text)};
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
  function YieldToPage() {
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
    }
    get running() {
      return this.exitCode === null;
    }
    type(text) {
      if (!this.running || text.length === 0) return;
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
    yieldToPage() {
      return YieldToPage();
    }
    // The program's text goes to the terminal in one piece for each time the program lets the
    // page run: the terminal parses one write, and the transcript follows once.
    write(bytes) {
      if (this.unwritten.length === 0) queueMicrotask(() => this.writeUnwritten());
      this.unwritten.push(bytes);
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
      terminal.write(bytes, () => transcript.update());
    }
    showPicture(indices, palette) {
      canvasPicture.show(indices, palette);
    }
    // Each finished picture is on the canvas now, and in view; an event tells whoever watches.
    pictureFinished() {
      ++this.pictures;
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
      let text = to < from ? words.captionOfF(Interval(l)) : words.caption(Orders(from, to), Interval(l));
      if (to < from || (complete && Number.isNaN(largest))) text += '.';
      else if (complete) text += words.largest(to, Inside(l), largestText);
      else text += words.finding(to, Inside(l));
      caption.textContent = text;
      statusLine.textContent = all ? words.allOnScreen(Orders(from, to))
        : words.oneOnScreen(from, top + 1);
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
      const {order, highest, spectrum, l, largest, largestText, rms, rmsText} = shown;
      const [largestWords, rmsWords] = [[largest, largestText], [rms, rmsText]]
        .map(([value, text]) => (Number.isNaN(value) ? words.none : text));
      const text = (spectrum ? words.exploredSpectrum(order, highest, Interval(l))
        : words.exploredCurve(order, Interval(l))) +
        words.exploredValues(order, Inside(l), largestWords, rmsWords);
      caption.textContent = text;
      statusLine.textContent = words.exploring(order, highest, largestWords, rmsWords);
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
      const why = words.why[code === kExitStopped ? this.stopReason : code];
      statusLine.textContent = words.ended(code, why);
      againButton.hidden = false;
      explorer.runEnded();
    }
    // The program could not go on: it aborted, or an error escaped it (thrown is what was
    // thrown: the runtime's error, or a C++ exception's address).
    stopped(thrown) {
      if (!this.running) return;
      const what = thrown instanceof Error ? thrown.message : 'an uncaught exception';
      this.writeLine(`fourier: the run stopped: ${what}`);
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

  let run = null;

  // Exploring the orders: the checkbox asks for it in the next run, offered with "Run again"
  // (?explore checks it for the first run); once the program
  // explores, the slider and the button steer it with the keys its native form reads, each
  // key one step and one picture: '-' and '+', Home and End as the terminal sends them, 's'.
  const kExploreKeys = {down: '-', up: '+', first: '\x1b[H', last: '\x1b[F', view: 's'};
  const exploreChoice = document.getElementById('explore-choice');
  const exploreChoiceBox = exploreChoice.parentElement;
  exploreChoice.checked = address.has('explore');
  const explorer = {
    box: document.getElementById('explore'),
    slider: document.getElementById('order'),
    spectrum: document.getElementById('spectrum'),
    target: 0,  // the order the keys sent so far lead to
    highest: 0,
    inFlight: 0,  // keys sent whose pictures have not come yet
    // A new run: the controls hidden, their room kept if this run explores.
    reset(asked) {
      exploreChoiceBox.hidden = true;
      this.box.hidden = true;
      this.box.classList.toggle('asked', asked);
      this.slider.disabled = this.spectrum.disabled = false;
      this.inFlight = 0;
    },
    // An explored picture is on the canvas: the slider follows it once no sent key is pending.
    shown({order, highest, spectrum}) {
      if (this.box.hidden) {
        this.box.hidden = false;
        this.highest = this.slider.max = highest;
      }
      this.inFlight = Math.max(0, this.inFlight - 1);
      if (this.inFlight === 0) {
        this.target = order;
        this.slider.value = order;
      }
      this.slider.setAttribute('aria-valuetext', words.orderValue(order, highest));
      this.spectrum.setAttribute('aria-pressed', String(spectrum));
    },
    runEnded() {
      exploreChoiceBox.hidden = false;
      this.slider.disabled = this.spectrum.disabled = sound.button.disabled = true;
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
  // The keys that end the exploring (and Ctrl-C, and 's') reach the program from the slider too.
  explorer.slider.addEventListener('keydown', (event) => {
    const ending = {Escape: '\x1b', Enter: '\r', q: 'q', s: 's'}[event.key];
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
  const kListenWords = {
    ru: (k, hz) => `Слушать S_${k}, ${hz} Гц (p)`,
    en: (k, hz) => `Listen to S_${k}, ${hz} Hz (p)`,
  };
  const sound = {
    button: document.getElementById('listen'),
    context: null,
    source: null,
    wake() {
      this.context ??= new AudioContext();
      if (this.context.state === 'suspended') this.context.resume();
    },
    offer(order, toneHz) {
      this.button.textContent = kListenWords[language](order, toneHz);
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

  function Start() {
    run = new Run();
    terminal.reset();
    transcript.clear();
    ClearPicture();
    ClearTable();
    explorer.reset(exploreChoice.checked);
    againButton.hidden = true;
    statusLine.textContent = words.running;
    const thisRun = run;
    for (const answer of TypedAnswers(address)) thisRun.type(answer);
    ProgramBytes().then((wasmBinary) => FourierProgram({
      wasmBinary,
      arguments: [...ArgumentsOf(address), ...(exploreChoice.checked ? ['--explore'] : [])],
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
    terminal.focus();
  }

  // Keys from the terminal, the touch keys, the picture: to the program while it runs; after
  // the run, Enter starts the next.
  function Type(text) {
    if (run.running) run.type(text);
    else if (text.includes('\r')) Start();
  }

  terminal.onData(Type);
  const kNamedKeys = {Enter: '\r', Backspace: '\x7f', Escape: '\x1b', 'Ctrl-C': '\x03',
    ArrowLeft: '\x1b[D', ArrowRight: '\x1b[C', Home: '\x1b[H', End: '\x1b[F'};
  for (const button of document.querySelectorAll('.keys button')) {
    // The focus stays where it is (the terminal, and a phone's keyboard with it).
    button.addEventListener('mousedown', (event) => event.preventDefault());
    button.addEventListener('click', () => Type(kNamedKeys[button.dataset.key]));
  }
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
  againButton.addEventListener('click', Start);
  saveLink.addEventListener('click', () => {
    saveLink.href = canvas.toDataURL('image/png');
  });

  // For the tests and the benchmark: the terminal and the current run.
  window.fourierPage = {terminal, get run() { return run; }};
  Start();

  // Once loaded, the site is kept for visits without the network.
  if ('serviceWorker' in navigator) {
    window.addEventListener('load', () => {
      navigator.serviceWorker.register('sw.js').catch(() => {});
    });
  }
})();
