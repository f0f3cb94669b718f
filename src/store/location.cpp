#include "store/store.hpp"

#include "window/program_paths.hpp"

#include <filesystem>

#include <utility>
#include <vector>

namespace tarnelo::store {

namespace {

bool startsWith(std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
}

// "postgresql://user:secret@host/db" -> "postgresql://user@host/db", and "password=…" dropped
// from the query.
std::string urlWithoutPassword(std::string_view url) {
    std::string out(url);
    const std::size_t scheme = out.find("://");
    const std::size_t end = out.find_first_of("/?", scheme + 3);
    const std::size_t at = out.rfind('@', end == std::string::npos ? out.size() : end);
    if (scheme != std::string::npos && at != std::string::npos && at > scheme) {
        const std::size_t colon = out.find(':', scheme + 3);
        if (colon != std::string::npos && colon < at) {
            out.erase(colon, at - colon);
        }
    }
    const std::size_t query = out.find('?');
    if (query != std::string::npos) {
        std::string kept;
        std::size_t from = query + 1;
        while (from <= out.size()) {
            std::size_t amp = out.find('&', from);
            amp = amp == std::string::npos ? out.size() : amp;
            const std::string_view item(out.data() + from, amp - from);
            if (!item.empty() && !startsWith(item, "password=")) {
                kept += (kept.empty() ? "" : "&") + std::string(item);
            }
            from = amp + 1;
        }
        out = out.substr(0, query) + (kept.empty() ? "" : "?" + kept);
    }
    return out;
}

// A libpq connection string read as libpq reads it: "key = value" pairs apart by blanks, a
// value either a word or quoted with '…' (\\ and \' escaped). Empty when the text is no such
// string (a file's path).
std::vector<std::pair<std::string, std::string>> keywordPairs(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> pairs;
    std::size_t i = 0;
    const auto blanks = [&] {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) {
            ++i;
        }
    };
    for (blanks(); i < text.size(); blanks()) {
        std::string key;
        while (i < text.size() && ((text[i] >= 'a' && text[i] <= 'z') || text[i] == '_')) {
            key += text[i++];
        }
        blanks();
        if (key.empty() || i >= text.size() || text[i] != '=') {
            return {};
        }
        ++i;
        blanks();
        std::string value;
        if (i < text.size() && text[i] == '\'') {
            for (++i; i < text.size() && text[i] != '\''; ++i) {
                if (text[i] == '\\' && i + 1 < text.size()) {
                    ++i;
                }
                value += text[i];
            }
            if (i >= text.size()) {
                return {};
            }
            ++i;
        } else {
            while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\n') {
                value += text[i++];
            }
        }
        pairs.emplace_back(std::move(key), std::move(value));
    }
    return pairs;
}

// The pairs again, without the password.
std::string keywordsWithoutPassword(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string out;
    for (const auto& [key, value] : pairs) {
        if (key == "password") {
            continue;
        }
        std::string quoted;
        for (char c : value) {
            quoted += (c == '\'' || c == '\\') ? std::string("\\") + c : std::string(1, c);
        }
        const bool plain = !value.empty() && value.find_first_of(" \t\n'\\") == std::string::npos;
        out += (out.empty() ? "" : " ") + key + "=" + (plain ? value : "'" + quoted + "'");
    }
    return out;
}

} // namespace

Location locationOf(std::string_view text) {
    Location where;
    where.text = std::string(text);
    where.shown = where.text;
    if (startsWith(text, "postgresql://") || startsWith(text, "postgres://")) {
        where.engine = Location::Engine::PostgreSQL;
        where.shown = urlWithoutPassword(text);
        return where;
    }
    // A libpq connection string ("host=db dbname=hydro", "service=bureau"); a file whose path
    // reads as one is named with a folder ("./a=b.db").
    const auto pairs = keywordPairs(text);
    if (!pairs.empty()) {
        where.engine = Location::Engine::PostgreSQL;
        where.shown = keywordsWithoutPassword(pairs);
    }
    return where;
}

bool sameLocation(const Location& a, const Location& b) {
    if (a.engine != b.engine) {
        return false;
    }
    if (a.engine == Location::Engine::PostgreSQL) {
        return a.shown == b.shown;
    }
    std::error_code oneError;
    std::error_code otherError;
    const auto one = std::filesystem::weakly_canonical(paths::fromUtf8(a.text), oneError);
    const auto other = std::filesystem::weakly_canonical(paths::fromUtf8(b.text), otherError);
    return oneError || otherError ? a.text == b.text : one == other;
}

int ImportReport::count(Item::Outcome outcome) const {
    int n = 0;
    for (const Item& item : items) {
        n += item.outcome == outcome ? 1 : 0;
    }
    return n;
}

} // namespace tarnelo::store
