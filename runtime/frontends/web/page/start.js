// The game's start once boot.js found that this browser can run it: the page, the Emscripten
// module that holds it (page_bridge reaches it as Module.page), then the compiled program.
import { Page } from './page.js';
import { programCalls } from './program.js';

const module = {};
const page = new Page(document, programCalls(module));
module.page = page;
module.onAbort = (what) => page.failed(String(what));
window.Module = module;
const script = document.createElement('script');
// Beside the page's folder: the compiled program finds its .wasm and workers beside itself.
script.src = new URL('../gravenhold.js', import.meta.url).href;
document.body.appendChild(script);
