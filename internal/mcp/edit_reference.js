// Parses each text of the editor's fuzz cases with jsonc-parser, as VS Code reads its files
// (comments and trailing commas allowed), and compares the result with the expected tree.
//   node edit_reference.js JSONC_PARSER_DIR CASES_JSONL
'use strict';
const fs = require('node:fs');
const util = require('node:util');
const jsonc = require(process.argv[2]);

const lines = fs.readFileSync(process.argv[3], 'utf8').split('\n').filter((l) => l !== '');
let bad = 0;
for (const line of lines) {
  const { text, tree } = JSON.parse(line);
  const body = text.startsWith('\uFEFF') ? text.slice(1) : text;
  const errors = [];
  let got = jsonc.parse(body, errors, { allowTrailingComma: true, allowEmptyContent: true });
  if (got === undefined) got = {};  // nothing but blanks and comments: an empty document
  const want = JSON.parse(tree);
  if (errors.length > 0 || !util.isDeepStrictEqual(got, want)) {
    bad += 1;
    if (bad <= 5) {
      console.error('MISMATCH for text:\n' + text + '\nerrors: ' + JSON.stringify(errors) +
                    '\njsonc-parser: ' + JSON.stringify(got) + '\nwant: ' + JSON.stringify(want));
    }
  }
}
if (lines.length < 1000) {
  console.error('only ' + lines.length + ' cases written');
  process.exit(1);
}
if (bad > 0) {
  console.error(bad + ' of ' + lines.length + ' texts read differently by jsonc-parser');
  process.exit(1);
}
console.log('jsonc-parser read all ' + lines.length + ' texts as expected');
