// Lints the page's script (runtime/frontends/web) and the browser tests (tests/web). Run from the
// project's root, as `npm run lint` here does: ESLint lints no file above the folder it runs in.
import js from '@eslint/js';
import globals from 'globals';

export default [
  { ignores: ['**/node_modules/', 'build/'] },
  js.configs.recommended,
  {
    // The page's modules: every browser that can run the game (WebAssembly threads in a
    // cross-origin isolated page) reads ES2020; newer syntax would fail there unseen.
    files: ['runtime/frontends/web/page/**/*.js'],
    languageOptions: { ecmaVersion: 2020, sourceType: 'module', globals: globals.browser },
  },
  {
    // The loader must parse in every browser with modules, to tell one without threads so.
    files: ['runtime/frontends/web/page/boot.js'],
    languageOptions: { ecmaVersion: 2017 },
  },
  {
    files: ['runtime/frontends/web/sw.js'],
    languageOptions: { ecmaVersion: 2017, sourceType: 'script', globals: globals.serviceworker },
  },
  {
    // The tests run in node, and hand puppeteer functions that run in the page.
    files: ['tests/web/**/*.{js,mjs}'],
    languageOptions: {
      ecmaVersion: 'latest', sourceType: 'module', globals: { ...globals.node, ...globals.browser },
    },
  },
  {
    rules: {
      'no-var': 'error',
      'prefer-const': 'error',
      eqeqeq: 'error',
      'no-shadow': 'error',
      'object-shorthand': 'error',
      'no-implicit-globals': 'error',
    },
  },
];
