// Reads and writes the readable source of gameplan files and writes the file itself.
#include "gameplansource.h"

#include <sstream>

#include "presentationsource.h"
#include "uiruntime/Framework/bytereader.h"
#include "uiruntime/Framework/gameplan.h"

namespace UIExport {

namespace {
const char* const kCommands[] = {"preload", "show", "hide", "kill", "pause", "resume", "lockupdate", "unlockupdate"};

bool IsCommand(const std::string& word) {
    for (const char* command : kCommands)
        if (word == command) return true;
    return false;
}

struct Writer {
    std::vector<uint8_t> bytes;
    bool big = false;
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (big ? 24 - 8 * i : 8 * i)));
    }
    // Texts are stored with their terminating zero, which the length counts.
    void Text(const std::string& text) {
        U32(uint32_t(text.size() + 1));
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
    }
    void Expressions(const std::vector<Gameplan::Expression>& list) {
        U32(uint32_t(list.size()));
        for (const auto& e : list) {
            Text(e.command);
            Text(e.asset);
        }
    }
};

bool ReadExpressions(Praxa::CByteReader& file, std::vector<Gameplan::Expression>& out) {
    int32_t count = 0;
    if (!file.I32(count) || !file.Fits(uint64_t(count > 0 ? count : 0), 10)) return false;
    for (int32_t e = 0; e < count; ++e) {
        const char *command = nullptr, *asset = nullptr;
        if (!file.ZeroEndedText(command, Praxa::CGameplan::MAX_TEXT_BYTES) ||
            !file.ZeroEndedText(asset, Praxa::CGameplan::MAX_TEXT_BYTES))
            return false;
        out.push_back({command, asset});
    }
    return true;
}

std::string ExpressionText(const Gameplan::Expression& e) {
    return e.asset.empty() ? e.command : e.command + " " + QuoteText(e.asset);
}
}  // namespace

bool ParseGameplan(const std::string& text, Gameplan& out, std::string& error) {
    out = Gameplan{};
    std::vector<SourceLine> lines;
    if (!TokenizeSource(text, lines, error)) return false;
    Gameplan::Transition* transition = nullptr;
    for (const SourceLine& line : lines) {
        const auto fail = [&](const std::string& what) {
            error = "line " + std::to_string(line.number) + ": " + what;
            return false;
        };
        const std::vector<std::string>& t = line.tokens;
        const std::string& word = t[0];
        Gameplan::State* state = out.states.empty() ? nullptr : &out.states.back();
        auto expression = [&](size_t at, std::vector<Gameplan::Expression>& list) {
            if (t.size() <= at || t.size() > at + 2) return fail("expected <command> [<asset>]");
            if (!IsCommand(t[at])) return fail("unknown command '" + t[at] + "'");
            list.push_back({t[at], t.size() > at + 1 ? t[at + 1] : std::string()});
            return true;
        };
        if (word == "asset") {
            if (t.size() != 4) return fail("expected asset <type> <name> <path>");
            out.assets.push_back({t[1], t[2], t[3]});
        } else if (word == "state") {
            if (t.size() != 2) return fail("expected state <name>");
            out.states.push_back({t[1], {}, {}, {}});
            transition = nullptr;
        } else if (!state) {
            return fail("'" + word + "' outside a state");
        } else if (word == "enter" || word == "exit") {
            transition = nullptr;
            if (!expression(1, word == "enter" ? state->enter : state->exit)) return false;
        } else if (word == "on") {
            if (t.size() != 4 || t[2] != "goto") return fail("expected on <event> goto <state>");
            state->transitions.push_back({t[3], t[1], {}});
            transition = &state->transitions.back();
        } else if (transition) {
            if (!expression(0, transition->expressions)) return false;
        } else {
            return fail("'" + word + "' is no keyword here");
        }
    }
    return true;
}

std::vector<uint8_t> WriteGameplan(const Gameplan& gameplan, bool bigEndian) {
    Writer w;
    w.big = bigEndian;
    w.bytes.push_back(bigEndian ? 1 : 0);
    w.U32(uint32_t(gameplan.assets.size()));
    for (const auto& a : gameplan.assets) {
        w.Text(a.type);
        w.Text(a.name);
        w.Text(a.path);
    }
    w.U32(uint32_t(gameplan.states.size()));
    for (const auto& s : gameplan.states) {
        w.Text(s.name);
        w.Expressions(s.enter);
        w.U32(uint32_t(s.transitions.size()));
        for (const auto& t : s.transitions) {
            w.Text(t.target);
            w.Text(t.event);
            w.Expressions(t.expressions);
        }
        w.Expressions(s.exit);
    }
    return w.bytes;
}

bool DumpGameplan(const std::vector<uint8_t>& bytes, std::string& text, std::string& error) {
    Praxa::CByteReader file(bytes.data(), bytes.size(), false);
    Gameplan plan;
    uint8_t order = 0;
    int32_t count = 0;
    constexpr uint32_t kMax = Praxa::CGameplan::MAX_TEXT_BYTES;
    bool good = file.U8(order);
    file.SetSwap(order != 0);
    good = good && file.I32(count) && file.Fits(uint64_t(count > 0 ? count : 0), 15);
    for (int32_t a = 0; good && a < count; ++a) {
        const char *type = nullptr, *name = nullptr, *path = nullptr;
        good = file.ZeroEndedText(type, kMax) && file.ZeroEndedText(name, kMax) && file.ZeroEndedText(path, kMax);
        if (good) plan.assets.push_back({type, name, path});
    }
    good = good && file.I32(count) && file.Fits(uint64_t(count > 0 ? count : 0), 17);
    for (int32_t s = 0; good && s < count; ++s) {
        Gameplan::State state;
        const char* name = nullptr;
        int32_t transitions = 0;
        good = file.ZeroEndedText(name, kMax) && ReadExpressions(file, state.enter) && file.I32(transitions) &&
               file.Fits(uint64_t(transitions > 0 ? transitions : 0), 14);
        if (good) state.name = name;
        for (int32_t t = 0; good && t < transitions; ++t) {
            const char *target = nullptr, *event = nullptr;
            Gameplan::Transition transition;
            good = file.ZeroEndedText(target, kMax) && file.ZeroEndedText(event, kMax) &&
                   ReadExpressions(file, transition.expressions);
            if (good) {
                transition.target = target;
                transition.event = event;
                state.transitions.push_back(std::move(transition));
            }
        }
        good = good && ReadExpressions(file, state.exit);
        plan.states.push_back(std::move(state));
    }
    if (!good || !file.Done()) {
        error = "not a gameplan file: cut off, a count beyond its bytes or a text without its zero";
        return false;
    }
    std::ostringstream out;
    for (const auto& a : plan.assets) out << "asset " << QuoteText(a.type) << " " << QuoteText(a.name) << " " << QuoteText(a.path) << "\n";
    for (const auto& s : plan.states) {
        out << "\nstate " << QuoteText(s.name) << "\n";
        for (const auto& e : s.enter) out << "  enter " << ExpressionText(e) << "\n";
        for (const auto& t : s.transitions) {
            out << "  on " << QuoteText(t.event) << " goto " << QuoteText(t.target) << "\n";
            for (const auto& e : t.expressions) out << "    " << ExpressionText(e) << "\n";
        }
        for (const auto& e : s.exit) out << "  exit " << ExpressionText(e) << "\n";
    }
    text = out.str();
    return true;
}

}  // namespace UIExport
