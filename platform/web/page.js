// The page's side of the program: the terminal widget and the canvas it writes to, the keys it
// reads, its command line from the page's address, and a new run when one ends.
'use strict';

(function () {
  const kColumns = 80;
  const kRows = 25;
  const kWidth = 640;
  const kHeight = 350;
  // A run that could not go on (the program aborted, or nothing caught an exception) ends with
  // the code a shell gives the native program that aborts.
  const kExitStopped = 134;

  const terminal = new Terminal({cols: kColumns, rows: kRows, scrollback: 10000});
  terminal.open(document.getElementById('terminal'));
  const canvas = document.getElementById('picture');
  const context = canvas.getContext('2d');
  const statusLine = document.getElementById('status');
  const againButton = document.getElementById('again');
  const saveLink = document.getElementById('save');
  const encoder = new TextEncoder();

  // Every parameter of the address is an option: ?lang=en&fit runs `fourier --lang=en --fit`.
  function argumentsOf(search) {
    const args = [];
    for (const [name, value] of new URLSearchParams(search)) {
      args.push(value === '' ? `--${name}` : `--${name}=${value}`);
    }
    return args;
  }

  // One run of the program: what the page holds for it (Module.page in the program).
  class Run {
    constructor() {
      this.chunks = [];  // typed bytes, each key's bytes in one chunk
      this.pictures = 0;
      this.exitCode = null;
      this.stopReason = null;  // why the run could not go on, if it could not
    }
    get running() {
      return this.exitCode === null;
    }
    type(text) {
      if (this.running && text.length > 0) this.chunks.push(encoder.encode(text));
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
    write(bytes) {
      terminal.write(bytes);
    }
    writeLine(text) {
      terminal.write(text.replace(/\n/g, '\r\n') + '\r\n');
    }
    showPicture(indices, palette) {
      const image = context.createImageData(kWidth, kHeight);
      for (let i = 0; i < indices.length; ++i) {
        const colour = 3 * (indices[i] & 15);
        image.data[4 * i] = palette[colour];
        image.data[4 * i + 1] = palette[colour + 1];
        image.data[4 * i + 2] = palette[colour + 2];
        image.data[4 * i + 3] = 255;
      }
      context.putImageData(image, 0, 0);
    }
    // Each finished picture is on the canvas now; an event tells whoever watches the page.
    pictureFinished() {
      ++this.pictures;
      window.dispatchEvent(new CustomEvent('fourier-picture', {detail: this.pictures}));
    }
    // Why the run could not go on, told before its exit code: 'memory' or 'error'.
    noteStop(why) {
      if (this.running) this.stopReason = why;
    }
    runEnded(code) {
      if (!this.running) return;
      this.exitCode = code;
      const why = {memory: 'not enough memory', error: 'the program failed'}[this.stopReason];
      statusLine.textContent = why ? `The run stopped (${why}) with exit code ${code}.`
        : `The run ended with exit code ${code}.`;
      againButton.hidden = false;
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

  let run = null;

  function clearPicture() {
    context.fillStyle = '#000';
    context.fillRect(0, 0, kWidth, kHeight);
  }

  function start() {
    run = new Run();
    terminal.reset();
    clearPicture();
    againButton.hidden = true;
    statusLine.textContent = 'Running.';
    const thisRun = run;
    FourierProgram({
      arguments: argumentsOf(window.location.search),
      page: thisRun,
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
    }).catch((error) => thisRun.stopped(error));  // it could not start
    terminal.focus();
  }

  terminal.onData((data) => {
    if (run.running) run.type(data);
    else if (data.includes('\r')) start();
  });
  // A click or a tap on the picture is Enter; keys typed while it has the focus reach the
  // program as the terminal's do (characters, Enter, Backspace, Esc, Ctrl-C).
  const kNamedKeys = {Enter: '\r', Backspace: '\x7f', Escape: '\x1b'};
  canvas.addEventListener('click', () => run.type('\r'));
  canvas.addEventListener('keydown', (event) => {
    let text = kNamedKeys[event.key];
    if (event.ctrlKey && event.key.toLowerCase() === 'c') text = '\x03';
    else if (!text && event.key.length === 1 && !event.ctrlKey && !event.altKey) text = event.key;
    if (!text) return;
    event.preventDefault();
    if (run.running) run.type(text);
    else if (text === '\r') start();
  });
  againButton.addEventListener('click', start);
  saveLink.addEventListener('click', () => {
    saveLink.href = canvas.toDataURL('image/png');
  });

  // For the tests and the benchmark: the terminal and the current run.
  window.fourierPage = {terminal, get run() { return run; }};
  start();
})();
