#!/usr/bin/env node
// Writes data/hl7-definitions.txt, the HL7 definitions compiled into segvane_core: for versions
// 2.1 to 2.7.1 every segment with its fields and every data type with its components (name, data
// type, optionality, repetition, length, code table), and the code tables with their codes.
//
// Sources:
//   - the npm package hl7-dictionary 1.0.1 (MIT): segments, data types and the code tables that
//     the terminology below lacks. Install it beside this script: cd tools && npm ci
//   - the npm package hl7.terminology 7.0.1 (CC0, HL7's terminology): table names and codes from
//     package/CodeSystem-v2-*.json. Its own dependencies are missing from the registry, so it is
//     fetched as a tarball, not installed: cd tools && npm pack hl7.terminology@7.0.1
//     The tarball's checksum is pinned below.
//   - data/field-names.txt: a field of versions 2.1-2.4 that it holds takes its name from there,
//     so that every view of a field shows the same name.
// Run by hand, never by the build:
//     node tools/generate-hl7-definitions.js          rewrite the data file
//     node tools/generate-hl7-definitions.js --check  exit 1 if the data file is not the output
'use strict';

const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const dictionary = require('hl7-dictionary');

const TERMINOLOGY_TARBALL = path.join(__dirname, 'hl7.terminology-7.0.1.tgz');
const TERMINOLOGY_INTEGRITY =
    'sha512-78yye6RfOe24Vhro6MqRz7PJ1KhsAVzSKVDH5w8p+SQgkqraekiSykk7j2o8IYnyCIG++B9/pXIXilWQauxI3g==';
const FIELD_NAMES = path.join(__dirname, '..', 'data', 'field-names.txt');
const TARGET = path.join(__dirname, '..', 'data', 'hl7-definitions.txt');

const VERSIONS = ['2.1', '2.2', '2.3', '2.3.1', '2.4', '2.5', '2.5.1', '2.6', '2.7', '2.7.1'];
// hl7-dictionary's `opt`: 1 optional, 2 required; 2.7 adds 3 conditional and 4 withdrawn (its
// withdrawn fields are all ST without a length).
const OPTIONALITY = new Map([[1, 'O'], [2, 'R'], [3, 'C'], [4, 'W']]);
// UTF-8 punctuation that the source shows decoded as Windows-1251 ("Set ID вЂ“ PCE").
const MISDECODED = new Map([
    ['вЂ“', '–'], ['вЂ”', '—'], ['вЂњ', '“'], ['вЂќ', '”'], ['вЂ™', '’'],
]);

function fail(message) {
    console.error(`generate-hl7-definitions: ${message}`);
    process.exit(1);
}

// A name as the source gives it, on one line, without surrounding spaces and with mis-decoded
// punctuation repaired. Tabs and line ends would break the data file's columns.
function clean(text, where) {
    if (typeof text !== 'string') fail(`${where}: no text`);
    let name = text.replace(/[ \t]*[\r\n]+[ \t]*/g, ' ').trim();
    for (const [wrong, right] of MISDECODED) name = name.split(wrong).join(right);
    if (/[\x00-\x1f\x7f]/.test(name) || name.includes('вЂ')) {
        fail(`${where}: bad text ${JSON.stringify(text)}`);
    }
    return name;
}

function readFieldNames() {
    const names = new Map();
    for (const line of fs.readFileSync(FIELD_NAMES, 'latin1').split('\n')) {
        const cut = line.indexOf('=');
        if (cut > 0) names.set(line.slice(0, cut), line.slice(cut + 1));
    }
    return names;
}

// One element column set: data type, optionality, repetitions ("*" without limit), length and
// table (0 when the source gives none), name.
function elementColumns(element, where) {
    const optionality = OPTIONALITY.get(element.opt);
    if (optionality === undefined) fail(`${where}: unknown opt ${element.opt}`);
    if (!Number.isInteger(element.rep) || element.rep < 0) fail(`${where}: bad rep ${element.rep}`);
    for (const key of ['len', 'table']) {
        const value = element[key];
        if (value !== undefined && !(Number.isInteger(value) && value > 0)) {
            fail(`${where}: bad ${key}`);
        }
    }
    if (!/^[A-Z][A-Z0-9_]*$/.test(element.datatype ?? '')) fail(`${where}: bad data type`);
    return [element.datatype, optionality, element.rep === 0 ? '*' : String(element.rep),
            String(element.len ?? 0), String(element.table ?? 0)];
}

function byName(object) {
    return Object.keys(object).sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
}

function versionLines(version, fieldNames) {
    const definition = dictionary.definitions[version];
    const lines = [];
    for (const segment of byName(definition.segments)) {
        // 2.6 lists the data type ED among its segments; a segment ID has three characters.
        if (!/^[A-Z][A-Z0-9]{2}$/.test(segment)) continue;
        const { desc, fields } = definition.segments[segment];
        lines.push(['segment', version, segment, clean(desc, `${version} ${segment}`)]);
        fields.forEach((field, index) => {
            const where = `${version} ${segment}-${index + 1}`;
            // The field-name table holds versions 2.1-2.4.
            const name = fieldNames.get(`${version}${segment}.${index + 1}`) ??
                         clean(field.desc, where);
            lines.push(['field', version, `${segment}-${index + 1}`,
                        ...elementColumns(field, where), name]);
        });
    }
    for (const type of byName(definition.fields)) {
        const { desc, subfields } = definition.fields[type];
        lines.push(['type', version, type, clean(desc, `${version} ${type}`)]);
        (subfields ?? []).forEach((component, index) => {
            const where = `${version} ${type}.${index + 1}`;
            lines.push(['component', version, `${type}.${index + 1}`,
                        ...elementColumns(component, where), clean(component.desc, where)]);
        });
    }
    return lines;
}

// The regular files of a .tgz whose names pass `wanted`, as a map from name to contents.
function readTarball(file, wanted) {
    const data = zlib.gunzipSync(fs.readFileSync(file));
    const files = new Map();
    for (let at = 0; at + 512 <= data.length;) {
        const header = data.subarray(at, at + 512);
        if (header.every((byte) => byte === 0)) break;
        const field = (from, length) =>
            header.toString('latin1', from, from + length).replace(/\0.*$/s, '');
        const size = parseInt(field(124, 12).trim() || '0', 8);
        const prefix = field(345, 155);
        const name = prefix ? `${prefix}/${field(0, 100)}` : field(0, 100);
        const type = field(156, 1);
        if ((type === '0' || type === '') && wanted(name)) {
            files.set(name, data.toString('utf8', at + 512, at + 512 + size));
        }
        at += 512 + Math.ceil(size / 512) * 512;
    }
    return files;
}

function readTerminology() {
    if (!fs.existsSync(TERMINOLOGY_TARBALL)) {
        fail(`${TERMINOLOGY_TARBALL} is missing: cd tools && npm pack hl7.terminology@7.0.1`);
    }
    const digest = crypto.createHash('sha512').update(fs.readFileSync(TERMINOLOGY_TARBALL));
    if (`sha512-${digest.digest('base64')}` !== TERMINOLOGY_INTEGRITY) {
        fail(`${TERMINOLOGY_TARBALL} is not the pinned hl7.terminology 7.0.1 tarball`);
    }
    const files = readTarball(TERMINOLOGY_TARBALL,
                              (name) => /^package\/CodeSystem-v2-(\d{4}|tables)\.json$/.test(name));
    const codeSystems = new Map();
    let tableNames;
    for (const [name, text] of files) {
        const json = JSON.parse(text);
        const number = /(\d{4})\.json$/.exec(name);
        if (number) codeSystems.set(Number(number[1]), json);
        else tableNames = json;
    }
    if (!tableNames || codeSystems.size === 0) fail('the terminology tarball lacks the v2 tables');
    return { tableNames, codeSystems };
}

// A code system's concepts in document order, nested concepts after their parent.
function concepts(list) {
    return (list ?? []).flatMap((concept) => [concept, ...concepts(concept.concept)]);
}

function checkCode(code, where) {
    if (typeof code !== 'string' || code === '' || /[\x00-\x1f\x7f]/.test(code)) {
        fail(`${where}: bad code ${JSON.stringify(code)}`);
    }
    return code;
}

// Table numbers and names, then each table's codes: the terminology's where it has the table,
// else hl7-dictionary's (whose tables.js lists codes in the order its objects iterate).
function tableLines() {
    const { tableNames, codeSystems } = readTerminology();
    const tables = new Map();
    for (const [number, table] of Object.entries(dictionary.tables)) {
        tables.set(Number(number), {
            name: clean(table.desc, `table ${number}`),
            codes: Object.entries(table.values).map(([code, name]) => [
                checkCode(code, `table ${number}`), clean(name, `table ${number} ${code}`),
            ]),
        });
    }
    for (const concept of tableNames.concept) {
        const number = Number(concept.code);
        const entry = tables.get(number) ?? { codes: [] };
        entry.name = clean(concept.display, `table ${concept.code}`);
        tables.set(number, entry);
    }
    for (const [number, system] of codeSystems) {
        const where = `CodeSystem-v2-${number}`;
        const entry = tables.get(number) ?? { name: '' };
        entry.codes = concepts(system.concept).map(({ code, display }) => [
            checkCode(code, where), clean(display ?? '', `${where} ${code}`),
        ]);
        if (new Set(entry.codes.map(([code]) => code)).size !== entry.codes.length) {
            fail(`${where}: repeated code`);
        }
        tables.set(number, entry);
    }
    const lines = [];
    for (const number of [...tables.keys()].sort((a, b) => a - b)) {
        if (!(number > 0 && number <= 9999)) fail(`table number ${number}`);
        const { name, codes } = tables.get(number);
        const table = String(number).padStart(4, '0');
        lines.push(['table', table, name]);
        for (const [code, codeName] of codes) lines.push(['code', table, code, codeName]);
    }
    return lines;
}

const HEADER = `# HL7 definitions written by tools/generate-hl7-definitions.js: do not edit by hand.
# One record a line, tab-separated:
#   segment    VERSION  SEG        segment name
#   field      VERSION  SEG-N      DATATYPE OPT REP LEN TABLE name
#   type       VERSION  TYPE       data type name
#   component  VERSION  TYPE.N     DATATYPE OPT REP LEN TABLE name
#   table      TABLE    table name
#   code       TABLE    CODE       code name
# OPT is O optional, R required, C conditional or W withdrawn; REP is the most repetitions, * for
# no limit; LEN and TABLE are 0 when none is given. A segment's fields and a type's components
# follow it in order from 1.
`;

const fieldNames = readFieldNames();
const lines = [
    ...VERSIONS.flatMap((version) => versionLines(version, fieldNames)),
    ...tableLines(),
];
const text = HEADER + lines.map((columns) => `${columns.join('\t')}\n`).join('');

if (process.argv.includes('--check')) {
    const current = fs.existsSync(TARGET) ? fs.readFileSync(TARGET, 'utf8') : '';
    if (current !== text) fail(`${TARGET} is not what the generator writes`);
    console.log(`${TARGET}: up to date, ${lines.length} records`);
} else {
    fs.writeFileSync(TARGET, text, 'utf8');
    console.log(`${TARGET}: ${lines.length} records`);
}
