// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// Joins the page's modules into one classic script, as a page opened from disk (file://) may
// load no module script. The modules keep to a small form, checked here:
//     import { a, b as c } from './x.js';       the names x.js exports
//     import text from './x.js?text';          x.js's text as a string (for a worker's blob)
//     export function f / export async function f / export const|let|class n
// Each module becomes a function scope in import order, its exports an object.
//
//     node web/bundle.mjs ENTRY.js OUTPUT.js

import { readFileSync, writeFileSync } from 'node:fs';
import { basename, dirname, join } from 'node:path';

const ImportNames = /^import\s*\{([^}]*)\}\s*from\s*'(\.\/[^'?]+\.js)';?[ \t]*$/gm;
const ImportText = /^import\s+([A-Za-z_$][\w$]*)\s+from\s*'(\.\/[^'?]+)\?text';?[ \t]*$/gm;
const Export = /^export\s+((?:async\s+)?function\*?|const|let|class)\s+([A-Za-z_$][\w$]*)/gm;

function fail(message) {
    process.stderr.write(`bundle.mjs: ${message}\n`);
    process.exit(1);
}

const [entry, output] = process.argv.slice(2);
if (!entry || !output) {
    fail('usage: node web/bundle.mjs ENTRY.js OUTPUT.js');
}
const folder = dirname(entry);
const order = [];
const visiting = new Set();
const modules = new Map();

function load(name) {
    if (modules.has(name)) {
        return;
    }
    if (visiting.has(name)) {
        fail(`${name} imports itself through others`);
    }
    visiting.add(name);
    let source = readFileSync(join(folder, name), 'utf8');
    const exports = [];
    source = source.replace(ImportText, (_, local, file) =>
        `const ${local} = ${JSON.stringify(readFileSync(join(folder, file), 'utf8'))};`);
    source = source.replace(ImportNames, (_, names, file) => {
        const from = basename(file);
        load(from);
        const bindings = names.split(',').map((n) => n.trim()).filter(Boolean)
            .map((n) => n.replace(/\s+as\s+/, ': '));
        return `const { ${bindings.join(', ')} } = modules[${JSON.stringify(from)}];`;
    });
    source = source.replace(Export, (_, kind, exported) => {
        exports.push(exported);
        return `${kind} ${exported}`;
    });
    const left = source.match(/^\s*(import|export)\b.*$/m);
    if (left) {
        fail(`${name}: a form this bundler does not take: ${left[0].trim()}`);
    }
    visiting.delete(name);
    modules.set(name, { source, exports });
    order.push(name);
}

load(basename(entry));
const parts = order.map((name) => {
    const { source, exports } = modules.get(name);
    return `// ${name}\nmodules[${JSON.stringify(name)}] = (() => {\n${source}\n` +
        `return { ${exports.join(', ')} };\n})();\n`;
});
// The joined script says where it came from, under the project's licence.
const notice = ['SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers', 'SPDX-License-' + 'Identifier: MIT']
    .map((line) => `// ${line}\n`).join('');
writeFileSync(output, `${notice}// Made by web/bundle.mjs from web/*.js.\n` +
    `(() => {\n'use strict';\nconst modules = {};\n${parts.join('\n')}})();\n`);
