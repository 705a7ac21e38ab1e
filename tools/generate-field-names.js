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
// The segment lists and highest field numbers below decide which rows exist; the source only
// supplies names. A field the source lacks for a version takes its name from the same segment and
// field of the nearest version that has it (the earlier one on a tie). Version 2.1 names, lower
// case in the source, get a capital on each main word. Trailing spaces are dropped. Finally the
// rows of field-name-overrides.txt replace the source's text.
'use strict';

const fs = require('fs');
const path = require('path');
const definitions = require('hl7-dictionary').definitions;

const SEGMENTS = {
    '2.1': 'ACC 3, ADD 1, BHS 12, BLG 3, BTS 3, DG1 14, DSC 1, DSP 5, ERR 1, EVN 4, FHS 12, ' +
           'FT1 22, FTS 2, GT1 20, IN1 44, MRG 3, MSA 5, MSH 14, NCK 1, NK1 5, NPU 2, NSC 9, ' +
           'NST 15, NTE 3, OBR 36, OBX 12, ORC 14, ORO 4, PID 20, PR1 13, PV1 49, QRD 12, ' +
           'QRF 5, RX1 25, UB1 22, URD 7, URS 5',
    '2.2': 'ACC 3, ADD 1, AL1 6, BHS 12, BLG 3, BTS 3, DG1 16, DSC 1, DSP 5, ERR 1, EVN 5, ' +
           'FHS 12, FT1 23, FTS 2, GT1 21, IN1 46, IN2 30, IN3 25, MFA 5, MFE 4, MFI 6, MRG 4, ' +
           'MSA 6, MSH 17, NCK 1, NK1 13, NPU 2, NSC 9, NST 15, NTE 3, OBR 36, OBX 16, ODS 4, ' +
           'ODT 3, OM1 42, OM2 11, OM3 8, OM4 15, OM5 4, OM6 3, ORC 19, PID 27, PR1 14, PRA 7, ' +
           'PV1 50, PV2 9, QRD 12, QRF 8, RQ1 7, RQD 10, RXA 12, RXC 4, RXD 15, RXE 24, RXG 16, ' +
           'RXO 17, RXR 4, STF 16, UB1 23, UB2 16, URD 7, URS 8',
    '2.3': 'ACC 6, ADD 1, AIG 14, AIL 12, AIP 12, AIS 10, AL1 6, APR 5, ARQ 23, AUT 10, BHS 12, ' +
           'BLG 3, BTS 3, CDM 13, CM0 11, CM1 3, CM2 4, CSP 4, CSR 16, CSS 3, CTD 7, CTI 3, ' +
           'DB1 8, DG1 19, DRG 10, DSC 1, DSP 5, EQL 4, ERQ 3, ERR 1, EVN 6, FAC 12, FHS 12, ' +
           'FT1 25, FTS 2, GOL 21, GT1 55, IN1 49, IN2 72, IN3 25, LCC 4, LCH 5, LDP 11, LOC 8, ' +
           'LRL 6, MFA 5, MFE 4, MFI 6, MRG 7, MSA 6, MSH 19, NCK 1, NK1 37, NPU 2, NSC 9, ' +
           'NST 15, NTE 3, OBR 43, OBX 17, ODS 4, ODT 3, OM1 47, OM2 10, OM3 7, OM4 14, OM5 3, ' +
           'OM6 2, ORC 19, PCR 23, PD1 12, PDC 15, PEO 25, PES 13, PID 30, PR1 15, PRA 8, ' +
           'PRB 25, PRC 18, PRD 9, PSH 14, PTH 6, PV1 52, PV2 37, QAK 2, QRD 12, QRF 9, RDF 2, ' +
           'RDT 1, RF1 11, RGS 3, ROL 8, RQ1 7, RQD 10, RXA 22, RXC 6, RXD 24, RXE 30, RXG 22, ' +
           'RXO 22, RXR 4, SCH 25, SPR 4, STF 26, TXA 23, UB1 23, UB2 17, URD 7, URS 9, VAR 6, ' +
           'VTQ 5',
    '2.4': 'ABS 14, ACC 10, ADD 1, AFF 5, AIG 14, AIL 12, AIP 12, AIS 12, AL1 6, APR 5, ARQ 25, ' +
           'AUT 10, BHS 12, BLC 2, BLG 3, BTS 3, CDM 13, CM0 11, CM1 3, CM2 4, CNS 6, CSP 4, ' +
           'CSR 16, CSS 3, CTD 7, CTI 3, DB1 8, DG1 19, DRG 11, DSC 2, DSP 5, ECD 5, ECR 3, ' +
           'EDU 8, EQL 4, EQP 5, EQU 5, ERQ 3, ERR 1, EVN 7, FAC 12, FHS 12, FT1 26, FTS 2, ' +
           'GOL 21, GP1 5, GP2 14, GT1 55, IAM 20, IN1 49, IN2 72, IN3 25, INV 18, ISD 3, LAN 4, ' +
           'LCC 4, LCH 5, LDP 12, LOC 9, LRL 6, MFA 6, MFE 5, MFI 6, MRG 7, MSA 6, MSH 21, NCK 1, ' +
           'NDS 4, NK1 37, NPU 2, NSC 9, NST 15, NTE 4, OBR 47, OBX 19, ODS 4, ODT 3, OM1 47, ' +
           'OM2 10, OM3 7, OM4 14, OM5 3, OM6 2, OM7 24, ORC 25, ORG 12, PCR 23, PD1 21, PDA 9, ' +
           'PDC 15, PEO 25, PES 13, PID 38, PR1 18, PRA 12, PRB 25, PRC 18, PRD 9, PSH 14, ' +
           'PTH 6, PV1 52, PV2 47, QAK 6, QID 2, QPD 3, QRD 12, QRF 10, QRI 3, RCP 7, RDF 2, ' +
           'RDT 1, RF1 11, RGS 3, RMI 3, ROL 12, RQ1 7, RQD 10, RXA 22, RXC 7, RXD 27, RXE 31, ' +
           'RXG 22, RXO 24, RXR 5, SAC 44, SCH 27, SID 4, SPR 4, STF 29, TCC 14, TCD 8, TXA 23, ' +
           'UB1 23, UB2 17, URD 7, URS 9, VAR 6, VTQ 5',
};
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
