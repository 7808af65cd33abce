// A script that answers each prompt of the Node edition only after seeing
// its dump, through pipes, as an expect-like driver would: every dump must
// reach standard output before the program waits for the next key (not
// only when the output buffer fills or the program ends).
//
//   node node_dialogue_test.js BUILD_WEB_DIR
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawn } = require('child_process');

const program = path.join(path.resolve(process.argv[2]), 'mirtas');
const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'veldor-dialogue-'));
const child = spawn(program, [], { cwd: dir, stdio: ['pipe', 'pipe', 'inherit'] });

// Each step: what the screen must show, then the keys typed in answer.
const steps = [
  ['ファンクションキーより選択', '1\n0.2\n6\n0.013\n4\n3\n7\n'],
  ['Ｍａｎｎｉｎｇ公式か', 'MANN\n'],
  ['なにか、キーを押してください。', null],
];
let out = '';
let step = 0;
const stuck = setTimeout(() => {
  console.error(`no dump showing "${steps[step][0]}" within 20 s; standard output so far:\n${out}`);
  child.kill('SIGKILL');
  process.exitCode = 1;
}, 20000);

child.stdout.setEncoding('utf8');
child.stdout.on('data', (d) => {
  out += d;
  while (step < steps.length && out.includes(steps[step][0])) {
    out = '';
    const keys = steps[step][1];
    step++;
    if (keys === null) child.stdin.end();
    else child.stdin.write(keys);
  }
});
child.on('exit', (status) => {
  clearTimeout(stuck);
  fs.rmSync(dir, { recursive: true, force: true });
  if (step < steps.length) process.exitCode = 1;
  else if (status !== 0) {
    console.error(`the program ended with status ${status}`);
    process.exitCode = 1;
  } else console.log('every dump came before its wait');
});
