// The page's side of the program: the terminal widget and the canvas it writes to, the keys it
// reads, its command line from the page's address, and a new run when one ends.
'use strict';

(function () {
  const kColumns = 80;
  const kRows = 25;
  const kWidth = 640;
  const kHeight = 350;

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
    runEnded(code) {
      if (!this.running) return;
      this.exitCode = code;
      statusLine.textContent = `The run ended with exit code ${code}.`;
      againButton.hidden = false;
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
      onAbort: (what) => {
        thisRun.writeLine(`The program stopped: ${what}`);
        thisRun.runEnded('none (it stopped)');
      },
    });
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
