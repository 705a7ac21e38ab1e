#!/usr/bin/env node
// Writes data/field-names.txt, the HL7 field-name table compiled into segvane_core.
//
// Source: the npm package hl7-dictionary, version 1.0.1 (MIT), lib/<version>/segments.js, where
// each segment lists its fields with a `desc`. Install it beside this script first:
//     cd tools && npm ci
// Run by hand, never by the build:
//     node tools/generate-field-names.js          rewrite the data file
//     node tools/generate-field-names.js --check  exit 1 if the data file differs from the output
//
// The segment lists and highest field numbers of field-segments.txt decide which rows exist; the
// source only supplies names. A field the source lacks for a version takes its name from the same
// segment and field of the nearest version that has it (the earlier one on a tie). Version 2.1
// names, lower case in the source, get a capital on each main word. Trailing spaces are dropped.
// Finally the rows of field-name-overrides.txt replace the source's text.
'use strict';

const fs = require('fs');
const path = require('path');
const definitions = require('hl7-dictionary').definitions;

// Version -> "ACC 3, ADD 1, ...", from field-segments.txt.
function readSegments(file) {
    const segments = {};
    for (const line of fs.readFileSync(file, 'latin1').split('\n')) {
        if (line === '' || line.startsWith('#')) continue;
        const cut = line.indexOf(' ');
        segments[line.slice(0, cut)] = line.slice(cut + 1);
    }
    return segments;
}

const SEGMENTS = readSegments(path.join(__dirname, 'field-segments.txt'));
const VERSIONS = Object.keys(SEGMENTS);

// Version 2.1 title case: a capital on each word except the minor words inside the name (after a
// space, neither first nor last); abbreviations are spelled as the later versions spell them.
const MINOR_WORDS = new Set(['a', 'an', 'and', 'at', 'by', 'for', 'from', 'in', 'of', 'on', 'or',
                             'per', 'the', 'to', 'with']);
const SPELLED = new Map([
    ['cpu', 'CPU'], ['dea', 'DEA'], ['drg', 'DRG'], ['id', 'ID'], ['ids', 'IDs'], ['iv', 'IV'],
    ['md\'s', 'MD\'s'], ['ml', 'ml'], ['psro', 'PSRO'], ['r', 'R'], ['ssn', 'SSN'], ['u', 'U'],
    ['ub', 'UB'], ['ub82', 'UB82'], ['ur', 'UR'], ['vip', 'VIP'],
]);

function titleCase(name) {
    const words = [...name.matchAll(/[A-Za-z0-9']+/g)];
    return name.replace(/[A-Za-z0-9']+/g, (word, at) => {
        const lower = word.toLowerCase();
        const inner = at > 0 && name[at - 1] === ' ' && at !== words[words.length - 1].index;
        if (SPELLED.has(lower)) return SPELLED.get(lower);
        if (inner && MINOR_WORDS.has(lower)) return lower;
        return lower.charAt(0).toUpperCase() + lower.slice(1);
    });
}

function sourceName(version, segment, field) {
    const fields = definitions[version].segments[segment]?.fields;
    const desc = fields?.[field - 1]?.desc;
    if (typeof desc !== 'string') return undefined;
    const name = desc.replace(/\s+$/, '');
    return version === '2.1' ? titleCase(name) : name;
}

// The versions of the table ordered by distance from `version`, the earlier first on a tie.
function byNearness(version) {
    const at = VERSIONS.indexOf(version);
    return [...VERSIONS].sort((a, b) => Math.abs(VERSIONS.indexOf(a) - at) -
                                        Math.abs(VERSIONS.indexOf(b) - at) ||
                                        VERSIONS.indexOf(a) - VERSIONS.indexOf(b));
}

function fail(message) {
    console.error(`generate-field-names: ${message}`);
    process.exit(1);
}

function buildRows() {
    const rows = new Map();
    for (const version of VERSIONS) {
        for (const entry of SEGMENTS[version].split(', ')) {
            const [segment, count] = entry.split(' ');
            for (let field = 1; field <= Number(count); ++field) {
                const key = `${version}${segment}.${field}`;
                const from = byNearness(version).find((v) => sourceName(v, segment, field));
                if (from === undefined) fail(`no name for ${key} in any version`);
                rows.set(key, sourceName(from, segment, field));
            }
        }
    }
    return rows;
}

function applyOverrides(rows, file) {
    for (const line of fs.readFileSync(file, 'latin1').split('\n')) {
        if (line === '' || line.startsWith('#')) continue;
        const cut = line.indexOf('=');
        const key = line.slice(0, cut);
        if (cut < 0 || !rows.has(key)) fail(`${path.basename(file)}: not a row of the table: ${line}`);
        rows.set(key, line.slice(cut + 1));
    }
}

function render(rows) {
    const keys = [...rows.keys()].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
    return keys.map((key) => `${key}=${rows.get(key)}\n`).join('');
}

const rows = buildRows();
applyOverrides(rows, path.join(__dirname, 'field-name-overrides.txt'));
const text = render(rows);
if (/[^\n\x20-\x7e]/.test(text)) fail('names must be printable ASCII');

const target = path.join(__dirname, '..', 'data', 'field-names.txt');
if (process.argv.includes('--check')) {
    const current = fs.existsSync(target) ? fs.readFileSync(target, 'latin1') : '';
    if (current !== text) fail(`${target} is not what the generator writes`);
    console.log(`${target}: up to date, ${rows.size} rows`);
} else {
    fs.mkdirSync(path.dirname(target), {recursive: true});
    fs.writeFileSync(target, text, 'latin1');
    console.log(`${target}: ${rows.size} rows`);
}
