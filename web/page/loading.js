// The page while a program loads, and the page without the network.
//
// The loading sign is the page's own markup, shown by the inline script in
// the page's head as soon as the HTML is in (html[data-loading] names the
// program). From here on it also counts the program's code as it arrives,
// against the size the site's list of files gives. The code is fetched here,
// at once, and compiled while it streams in; the program's module is handed
// the compiled code instead of fetching its own. The sign goes at the
// program's first write to the text screen, or when the picture shows.
//
// The offline worker (sw.js) is registered from here too, on every page of
// the site, once the page has loaded: it then keeps the whole site, and the
// next visit needs no network.

const $ = (id) => document.getElementById(id);
const root = document.documentElement;
const chosen = root.dataset.loading || null;

// --- the offline worker ------------------------------------------------

// Only where the browser offers workers (a page from a file, or from plain
// HTTP other than this machine, has none); registered for the page's own
// folder, so that a site under any path keeps to it.
function registerWorker() {
  if (location.protocol === "file:" || !("serviceWorker" in navigator)) return;
  const register = () =>
    navigator.serviceWorker.register("sw.js", { scope: "./" }).catch((error) => {
      console.warn(`The page cannot be kept for use without the network: ${error}`);
    });
  if (document.readyState === "complete") register();
  else window.addEventListener("load", register, { once: true });
}

// --- the sign ----------------------------------------------------------

// Sizes as people read them: 120 KB, 1.4 MB.
function amount(bytes) {
  if (bytes < 1000 * 1024) return `${Math.round(bytes / 1024)} KB`;
  return `${(bytes / (1024 * 1024)).toFixed(1)} MB`;
}

class Sign {
  constructor() {
    this.arrived = 0;
    this.total = null;
    this.asked = false;
    this.up = chosen !== null;
  }
  // The bytes so far, shown at most once a frame.
  count(arrived, total) {
    this.arrived = arrived;
    if (total) this.total = total;
    if (this.asked || !this.up) return;
    this.asked = true;
    requestAnimationFrame(() => {
      this.asked = false;
      this.show();
    });
  }
  show() {
    if (!this.up) return;
    const bar = $("loading-bar");
    const known = this.total !== null && this.total >= this.arrived;
    $("loading-bytes").textContent = known ? `${amount(this.arrived)} of ${amount(this.total)}`
                                           : amount(this.arrived);
    bar.hidden = !known;
    if (known) {
      bar.max = this.total;
      bar.value = this.arrived;
    }
  }
  // The program's own screen takes the sign's place.
  gone() {
    if (!this.up) return;
    this.up = false;
    delete root.dataset.loading;
  }
  // A program that could not be loaded: its message (the page's own, above
  // the screen) stands where the sign was, with no empty screen below it.
  failed() {
    if (!this.up) return;
    this.gone();
    $("machine").hidden = true;
  }
}

const sign = new Sign();

// --- the program's code, counted as it comes ---------------------------

// The site's list of files, with their sizes; null where it cannot be had.
const siteFiles = chosen === null ? Promise.resolve(null)
  : fetch("files.json").then((r) => (r.ok ? r.json() : null)).catch(() => null);

// Fetches the program's WebAssembly, counting its bytes on the sign, and
// compiles it as it streams in. Compiled as WebAssembly whatever type the
// server names (the stream is the page's own file); an answer that is not
// WebAssembly fails to compile, with the reason.
async function compile(name) {
  const url = `${name}.wasm`;
  // The whole is known as soon as the list is in, before the code starts.
  const listed = siteFiles.then((list) => {
    const size = list?.files?.[url] ?? null;
    if (sign.arrived === 0) sign.count(0, size);
    return size;
  });
  let response;
  try {
    response = await fetch(url, { credentials: "same-origin" });
  } catch (error) {
    throw new Error(`${url} could not be fetched (${error.message})`);
  }
  if (!response.ok) throw new Error(`${url} could not be fetched: ${response.status} ${response.statusText}`);
  const length = Number(response.headers.get("Content-Length"));
  // Content-Length counts the bytes on the wire: the file's size only when
  // they are not compressed.
  const total = (await listed) ?? (!response.headers.get("Content-Encoding") && length > 0 ? length : null);
  let arrived = 0;
  sign.count(0, total);
  const counted = response.body.pipeThrough(new TransformStream({
    transform(chunk, out) {
      arrived += chunk.byteLength;
      sign.count(arrived, total);
      out.enqueue(chunk);
    },
  }));
  const wasm = new Response(counted, { headers: { "Content-Type": "application/wasm" } });
  try {
    return await WebAssembly.compileStreaming(wasm);
  } catch (error) {
    throw new Error(`${url} is not the program's code: ${error.message}`);
  }
}

const code = chosen === null ? null : compile(chosen);
// Not awaited yet: a failure is reported when the program asks for its code.
code?.catch(() => {});

// --- what program.js calls -----------------------------------------------

export const loading = {
  // `module` (emscripten's settings for the program) with the compiled
  // code as its WebAssembly, once that is in: the program's module fetches
  // nothing itself. Throws, with the reason, where the code cannot be had.
  async program(module) {
    const compiled = await code;
    const abort = module.onAbort;
    module.onAbort = (what) => {
      sign.failed();
      if (abort) abort(what);
    };
    module.instantiateWasm = (imports, receive) => {
      WebAssembly.instantiate(compiled, imports).then(
        (instance) => receive(instance, compiled),
        (error) => module.onAbort(`its code could not be started: ${error.message}`),
      );
      return {};
    };
    return module;
  },
  // The sign goes once the program's first bytes are on the text screen,
  // or its picture shows.
  watch(term) {
    const written = term.onWriteParsed(() => {
      written.dispose();
      sign.gone();
    });
    const picture = $("picture");
    const shown = new MutationObserver(() => {
      if (picture.hidden) return;
      shown.disconnect();
      sign.gone();
    });
    shown.observe(picture, { attributes: true, attributeFilter: ["hidden"] });
  },
  failed() {
    sign.failed();
  },
};

registerWorker();
