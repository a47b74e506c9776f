// SPDX-License-Identifier: GPL-3.0-or-later
// Times a JavaScript JCAMP-DX parser's parse alone, for bench_jdx2txt; scripts/bench copies this file
// beside the node_modules folder where it installed the parser.
//
// node jcampconverter-parse.mjs FILE
// Reads FILE once, prints "ready", then for every line read on standard input times one
// convert(text) call and prints its milliseconds and the number of points it found.
import { readFileSync } from 'node:fs';
import { createInterface } from 'node:readline';
import { convert } from 'jcampconverter';

const text = readFileSync(process.argv[2], 'utf8');
console.log('ready');
for await (const _ of createInterface({ input: process.stdin })) {
    const start = process.hrtime.bigint();
    const result = convert(text);
    const end = process.hrtime.bigint();
    const spectrum = result.flatten[0]?.spectra[0];
    const points = spectrum ? spectrum.data.y.length : 0;
    console.log(`${Number(end - start) / 1e6} ${points}`);
}
