// serve.js — the page on 127.0.0.1 (tools/web/serve.sh): node serve.js PAGE_DIR EXAMPLES_DIR PORT
'use strict';
const { serve } = require('./page.js');
const [pageDir, examplesDir, port] = process.argv.slice(2);
serve({ '/': pageDir, '/examples/': examplesDir }, Number(port)).then(({ server, base }) => {
  server.ref();
  console.log(`The game is at ${base} (Ctrl-C stops the server)`);
});
