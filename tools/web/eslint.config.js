// eslint.config.js — ESLint over the web side's scripts (tools/web/lint.sh runs it; ctest's
// web.lint): the page's, the editor's and the worker's ES modules (src/app/web), the
// service worker, and the web build's tools and tests here.
'use strict';
const js = require('@eslint/js');
const globals = require('globals');

const rules = {
  'no-unused-vars': ['error', { args: 'none', caughtErrors: 'none' }],
  'no-var': 'error',
  'prefer-const': 'error',
  eqeqeq: ['error', 'always'],
  'no-implicit-globals': 'error',
};

module.exports = [
  { ignores: ['**/node_modules/**'] },
  js.configs.recommended,
  {
    files: ['src/app/web/**/*.js'],
    languageOptions: { ecmaVersion: 2022, sourceType: 'module', globals: { ...globals.browser } },
    rules,
  },
  {
    files: ['src/app/web/worker/*.js'],
    languageOptions: { globals: { ...globals.worker } },
  },
  {
    files: ['src/app/web/page/sw.js'],
    languageOptions: { sourceType: 'script', globals: { ...globals.serviceworker } },
    rules: { 'no-implicit-globals': 'off' },
  },
  {
    files: ['tools/web/**/*.js'],
    languageOptions: { ecmaVersion: 2022, sourceType: 'commonjs', globals: { ...globals.node } },
    rules,
  },
  {
    // What the tests run in the page (page.evaluate and its kind) sees the page's globals.
    files: ['tools/web/*-test.js', 'tools/web/page.js', 'tools/web/engines.js', 'tools/web/editor-driver.js', 'tools/web/editor-bench.js', 'tools/web/bench.js', 'tools/web/sound-*.js'],
    languageOptions: { globals: { ...globals.browser, Quill: 'readonly', Editor: 'readonly', Module: 'readonly' } },
  },
  {
    files: ['tools/web/**/*.mjs'],
    languageOptions: { ecmaVersion: 2022, sourceType: 'module', globals: { ...globals.node } },
    rules,
  },
];
