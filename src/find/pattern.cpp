/*
 * Compiles find options into a Pattern. A case-matched literal is kept as plain text. Anything
 * else becomes an RE2 expression, in literal mode when it is not a regex, with a case-blind
 * scanner for an atom every match must hold. An optional path limits the search. FindIn searches,
 * and CheckReplacement and AppendReplacement serve replace. rewrites_ is true only for a real
 * regex, so a literal's replacement is written as it stands.
 */
#include "find/pattern.h"

#include <re2/filtered_re2.h>
#include <re2/re2.h>

#include <algorithm>
#include <vector>

#include "literal_scan.h"

namespace segvane::find {

struct Pattern::Expression {
    explicit Expression(std::string_view text, const RE2::Options& options)
        : re(re2::StringPiece(text.data(), text.size()), options) {}
    RE2 re;
};

namespace {

// Latin-1 makes each byte of a single-byte file one character. Literal mode lets a literal
// searched without case use RE2's case folding.
RE2::Options OptionsFor(const FindOptions& options) {
    RE2::Options o;
    o.set_encoding(options.utf8 ? RE2::Options::EncodingUTF8 : RE2::Options::EncodingLatin1);
    o.set_case_sensitive(options.matchCase);
    o.set_literal(!options.regex);
    o.set_log_errors(false);
    return o;
}

// Whether a lower-case atom of RE2's prefilter can be looked for with ASCII letters in either
// case and find every match: only ASCII atoms, and without case in UTF-8, none holding k or s
// (RE2 matches them with the Kelvin sign and the long s as well).
bool ScannableAtom(std::string_view atom, bool caseBlindUtf8) {
    return std::all_of(atom.begin(), atom.end(), [&](char c) {
        return static_cast<unsigned char>(c) < 0x80 && !(caseBlindUtf8 && (c == 'k' || c == 's'));
    });
}

// The longest atom that every match of the expression holds, as RE2's prefilter finds them (an
// atom is required when the expression cannot match without it); empty when there is none.
std::string RequiredAtom(std::string_view text, const RE2::Options& options, bool caseBlindUtf8) {
    // The prefilter reports no atoms shorter than three bytes.
    constexpr int kShortestAtom = 3;
    re2::FilteredRE2 filter(kShortestAtom);
    int id = 0;
    if (filter.Add(re2::StringPiece(text.data(), text.size()), options, &id) != RE2::NoError) {
        return {};
    }
    std::vector<std::string> atoms;
    filter.Compile(&atoms);
    std::string best;
    // An atom is required when the expression passes no prefilter with every other atom present
    // and it absent. Only atoms longer than the best so far are tried, so the longest wins and the
    // first among equals is kept.
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        if (atoms[i].size() <= best.size() || !ScannableAtom(atoms[i], caseBlindUtf8)) continue;
        std::vector<int> others;
        for (std::size_t j = 0; j < atoms.size(); ++j) {
            if (j != i) others.push_back(static_cast<int>(j));
        }
        std::vector<int> passing;
        filter.AllPotentials(others, &passing);
        if (passing.empty()) best = atoms[i];
    }
    return best;
}

}  // namespace

Pattern::Pattern() = default;
Pattern::~Pattern() = default;

std::unique_ptr<Pattern> Pattern::Compile(const FindOptions& options, std::string& error) {
    if (options.text.empty()) {
        error = "Nothing to find.";
        return nullptr;
    }
    std::unique_ptr<Pattern> pattern(new Pattern);
    if (!options.inField.empty()) {
        const core::ParsedPath parsed = core::ParsePath(options.inField);
        if (!parsed.ok()) {
            error = "In field: " + parsed.error;
            return nullptr;
        }
        pattern->field_ = parsed.path;
    }
    // A case-matched literal needs no RE2: its scanner bytes are the match itself.
    if (!options.regex && options.matchCase) {
        pattern->literal_ = options.text;
        pattern->required_ = std::make_unique<LiteralScan>(options.text, false);
        return pattern;
    }
    const RE2::Options re2Options = OptionsFor(options);
    pattern->expression_ = std::make_unique<Expression>(options.text, re2Options);
    const RE2& re = pattern->expression_->re;
    if (!re.ok()) {
        error = "Regular expression: " + re.error();
        return nullptr;
    }
    // Only the empty text is tested. Expressions that match empty text only within other text,
    // such as \b, pass, and FindIn passes over their empty matches.
    if (RE2::PartialMatch("", re)) {
        error = "The regular expression matches empty text: it would be found everywhere.";
        return nullptr;
    }
    pattern->rewrites_ = options.regex;
    const bool caseBlindUtf8 = options.utf8 && !options.matchCase;
    // The atom is scanned case-blind even for a case-matched expression. This still finds every
    // match, since the prefilter's atoms are lower case. An empty atom gives an empty scanner.
    pattern->required_ =
        std::make_unique<LiteralScan>(RequiredAtom(options.text, re2Options, caseBlindUtf8), true);
    return pattern;
}

std::optional<Hit> Pattern::FindIn(std::string_view segment, std::size_t from) const {
    if (!expression_) {
        const std::size_t at = segment.find(literal_, from);
        if (at == std::string_view::npos) return std::nullopt;
        return Hit{at, at + literal_.size()};
    }
    const re2::StringPiece text(segment.data(), segment.size());
    re2::StringPiece match;
    // An empty match (\b, ^...) is passed over: the search goes on one byte later.
    for (; from <= segment.size(); ++from) {
        if (!expression_->re.Match(text, from, segment.size(), RE2::UNANCHORED, &match, 1)) break;
        const auto begin = static_cast<std::size_t>(match.data() - segment.data());
        if (!match.empty()) return Hit{begin, begin + match.size()};
        from = begin;
    }
    return std::nullopt;
}

bool Pattern::CheckReplacement(std::string_view replacement, std::string& error) const {
    // This holds for literals too: no replacement may bring a line break.
    if (replacement.find_first_of("\r\n") != std::string_view::npos) {
        error = "A replacement cannot hold a line break: every segment stays one line.";
        return false;
    }
    if (!rewrites_) return true;
    std::string why;
    if (expression_->re.CheckRewriteString(re2::StringPiece(replacement.data(), replacement.size()),
                                           &why)) {
        return true;
    }
    error = "Replacement: " + why;
    return false;
}

void Pattern::AppendReplacement(std::string& out, std::string_view segment, Hit hit,
                                std::string_view replacement) const {
    if (!rewrites_) {
        out.append(replacement);
        return;
    }
    const RE2& re = expression_->re;
    const re2::StringPiece rewrite(replacement.data(), replacement.size());
    // Group 0 is the whole match, and only the groups the rewrite names, up to the expression's
    // count, are filled.
    const int groups = 1 + std::min(re.NumberOfCapturingGroups(), RE2::MaxSubmatch(rewrite));
    std::vector<re2::StringPiece> values(static_cast<std::size_t>(groups));
    // The exact hit is matched again, anchored at both ends, to recover its groups.
    re.Match(re2::StringPiece(segment.data(), segment.size()), hit.begin, hit.end, RE2::ANCHOR_BOTH,
             values.data(), groups);
    re.Rewrite(&out, rewrite, values.data(), groups);
}

}  // namespace segvane::find
