// [event]: page events across the pages, the page pump and the scripts. Errors: a page sends a
// name the plug-in's bridge refuses; with the pump in the scripts, a sent event that no pump
// row routes, or that reaches an owner whose OnWeb compares literals but not this one; a script
// emits an event no page subscribes to. Warning: a page subscribes to an event nobody emits.
#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "tools/reds/check/checks.h"
#include "tools/reds/check/page_names.h"
#include "tools/reds/check/page_scan.h"
#include "tools/reds/check/script_scan.h"

namespace Reds {
namespace {

namespace fs = std::filesystem;
constexpr const char* kTag = "event";
// Full class name looked up in the index. The routing checks depend on finding it among the
// scripts under check.
constexpr std::string_view kPump = "Vantorel.WebUI.VantorelWebUISystem";
constexpr std::string_view kEmit = "VantorelUI_Emit";

// One shape for page sends, page subscriptions and script emits; the path is therefore a page file
// or a script file.
struct PageEvent {
    std::string path;
    Position position;
    std::string name;
};

// The events one If of the pump accepts. CheckOwner also fills one, without an owner, to hold the
// literals an OnWeb compares.
struct PumpRow {
    std::vector<std::string> prefixes;
    std::vector<std::string> equals;
    std::string owner;  // a class's full name, or empty when the row handles the event itself
};

// The event literals a condition tests: StrBeginsWith(e, "x:") as prefixes, e == "x:y" and
// Equals(e, "x:y") as whole names. Page events hold a ":"; other literals are not events.
void ConditionLiterals(const Expr& condition, PumpRow& row) {
    // Literals from the whole condition land in the same row, so e == "a:b" || e == "a:c" gives
    // one row with two whole names.
    ForEachExprIn(condition, [&](const Expr& expr) {
        auto take = [](const Expr& operand) -> std::optional<std::string> {
            auto literal = StringLiteral(operand);
            if (!literal || literal->find(':') == std::string::npos) return std::nullopt;
            return literal;
        };
        if (IsCallOf(expr, "StrBeginsWith") && CallArguments(expr).size() == 2) {
            if (auto literal = take(*CallArguments(expr)[1])) row.prefixes.push_back(*literal);
        } else if (expr.kind == ExprKind::Binary && expr.text == "==") {
            // The literal may stand on either side of the comparison; the operand that is no event
            // literal is dropped by take.
            for (const ExprPtr& side : expr.operands) {
                if (auto literal = take(*side)) row.equals.push_back(*literal);
            }
        } else if (IsCallOf(expr, "Equals") && CallArguments(expr).size() == 2) {
            for (const ExprPtr& side : CallArguments(expr)) {
                if (auto literal = take(*side)) row.equals.push_back(*literal);
            }
        }
    });
}

// Works in two phases. ReadPages and ReadScripts fill the lists, the set of emitted names and the
// pump rows; then the three checks compare them and add findings. Both readers must finish first,
// because a page may subscribe to what another page, a script, the plug-in or the server emits.
class EventCheck {
public:
    EventCheck(const CheckContext& context, fs::path pagesDir) : c_(context), pagesDir_(std::move(pagesDir)) {}

    EventSummary Run() {
        ReadPages();
        ReadScripts();
        CheckSends();
        CheckEmits();
        CheckSubscriptions();
        return summary_;
    }

private:
    void ReadPages() {
        std::vector<fs::path> files;
        std::error_code error;
        for (fs::recursive_directory_iterator it(pagesDir_, error), end; !error && it != end; it.increment(error)) {
            if (it->is_regular_file() && it->path().extension() == ".js") files.push_back(it->path());
        }
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            std::ifstream in(file, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            ++summary_.pageFiles;
            for (const PageCall& call : ScanPageScript(text.str())) {
                // Without a literal name there is nothing to compare, so the call is counted in
                // the summary and left out of every list.
                if (!call.event) {
                    ++summary_.runtimeNames;
                    continue;
                }
                PageEvent event{file.string(), call.position, *call.event};
                if (call.function == "send") sends_.push_back(event);
                if (call.function == "on") subscriptions_.push_back(event);
                // An event that a page emits itself satisfies subscriptions, but it is not held
                // against the subscriber list as a script's emit is.
                if (call.function == "_emit") emitted_.insert(event.name);
            }
        }
    }

    void ReadScripts() {
        ForEachFunction(c_.scripts.Scripts(), [&](const SourceModule& file, const Function& function) {
            ForEachExpr(function.body, [&](const Expr& expr) {
                if (!IsCallOf(expr, kEmit) || CallArguments(expr).empty()) return;
                auto literal = StringLiteral(*CallArguments(expr)[0]);
                if (!literal) {
                    ++summary_.runtimeNames;
                    return;
                }
                // A script emit is recorded twice: with its position, so CheckEmits can report it,
                // and by name, so it satisfies page subscriptions.
                scriptEmits_.push_back({file.path, expr.position, *literal});
                emitted_.insert(*literal);
            });
        });
        // Emits of the plug-in and the server are known from the contract. They join the names
        // alone, so CheckEmits does not ask for a subscriber to them.
        for (const std::string& name : c_.contract.pluginEmits) emitted_.insert(name);
        for (const LineKind& kind : c_.contract.lines) emitted_.insert(kind.events.begin(), kind.events.end());
        pump_ = c_.scripts.index.FindClass(kPump);
        // A pump found in the declaration files counts as absent. With a null pump, CheckSends
        // still tests for refused names but skips routing and owners.
        if (pump_ && c_.scripts.IsApi(pump_->file)) pump_ = nullptr;
        if (pump_) ReadPumpRows();
    }

    void ReadPumpRows() {
        for (const Function& method : pump_->decl->methods) {
            ForEachStmt(method.body, [&](const Stmt& stmt) {
                if (stmt.kind != StmtKind::If) return;
                PumpRow row;
                ConditionLiterals(*stmt.value, row);
                // An If that tests no event literal is ordinary logic, not a routing row.
                if (row.prefixes.empty() && row.equals.empty()) return;
                row.owner = RowOwner(method, stmt.body);
                // Rows keep the order in which the statements are visited, and Route depends on
                // it.
                rows_.push_back(std::move(row));
            });
        }
    }

    // The class whose OnWeb the row's body calls: C.Get(...).OnWeb(...), or a variable set
    // from C.Get(...) or declared as C.
    std::string RowOwner(const Function& method, const Block& body) const {
        std::string owner;
        ForEachExpr(body, [&](const Expr& expr) {
            // Goes on until one OnWeb call gives a class name; later calls are then ignored. If
            // none does, the owner stays empty and the row counts as handling the event itself.
            if (!owner.empty() || !IsCallOf(expr, "OnWeb") || !CallReceiver(expr)) return;
            owner = ClassOf(method, *CallReceiver(expr));
        });
        return owner;
    }

    // Finds the class of a receiver expression, or an empty string. For let s = C.Get(game)
    // followed by s.OnWeb(e), the receiver s leads to the Let, whose value C.Get(game) goes
    // through this method again and resolves C.
    std::string ClassOf(const Function& method, const Expr& receiver) const {
        if (IsCallOf(receiver, "Get") && CallReceiver(receiver) && CallReceiver(receiver)->kind == ExprKind::Identifier) {
            // The name is resolved as the pump's own file sees it, since that is where the call
            // stands.
            return c_.scripts.index.Resolve(CallReceiver(receiver)->text, *pump_->file).value_or("");
        }
        if (receiver.kind != ExprKind::Identifier) return "";
        std::string found;
        ForEachStmt(method.body, [&](const Stmt& stmt) {
            if (stmt.kind != StmtKind::Let || stmt.name != receiver.text) return;
            if (stmt.type) {
                // For a wrapped type such as ref<C> the class is the first type argument; a plain
                // type is taken as it is.
                const TypeRef& inner = stmt.type->arguments.empty() ? *stmt.type : stmt.type->arguments[0];
                found = inner.resolved;
            } else if (stmt.value) {
                found = ClassOf(method, *stmt.value);
            }
        });
        return found;
    }

    // The first matching row wins. If a row with the prefix "shop:" precedes one that equals
    // "shop:buy", the name "shop:buy" goes to the prefix row. The pointer refers into rows_, which
    // must not grow while it is in use.
    const PumpRow* Route(const std::string& name) const {
        for (const PumpRow& row : rows_) {
            for (const std::string& equal : row.equals) {
                if (name == equal) return &row;
            }
            for (const std::string& prefix : row.prefixes) {
                if (name.starts_with(prefix)) return &row;
            }
        }
        return nullptr;
    }

    void CheckSends() {
        for (const PageEvent& send : sends_) {
            std::string refusal = PageNameRefusal(send.name, c_.contract);
            if (!refusal.empty()) {
                Error(send, "a page sends \"" + send.name + "\", which the plug-in refuses: " + refusal);
                // A refused name gets this one finding; its route no longer matters.
                continue;
            }
            // Names with the script prefix and reserved names need no pump row, so their absence
            // from the rows is no error.
            if (!pump_ || send.name.starts_with(c_.contract.scriptPrefix) || IsReserved(send.name)) continue;
            const PumpRow* row = Route(send.name);
            if (!row) {
                Error(send, "a page sends \"" + send.name + "\", which no row of the page pump routes");
                continue;
            }
            if (!row->owner.empty()) CheckOwner(send, row->owner);
        }
    }

    bool IsReserved(const std::string& name) const {
        const auto& reserved = c_.contract.reservedNames;
        return std::find(reserved.begin(), reserved.end(), name) != reserved.end();
    }

    void CheckOwner(const PageEvent& send, const std::string& owner) {
        const ClassEntry* type = c_.scripts.index.FindClass(owner);
        // An owner that is not in the index and an owner without the method both give null, and so
        // the same error.
        const Function* onWeb = type ? c_.scripts.index.FindMethod(*type, "OnWeb", true) : nullptr;
        if (!onWeb) {
            Error(send, "a page sends \"" + send.name + "\" to " + owner + ", which has no OnWeb");
            return;
        }
        PumpRow compared;
        ForEachStmt(onWeb->body, [&](const Stmt& stmt) {
            // Looks at the value of any statement that has one, not just at If conditions, so a
            // comparison in a return or a Let counts too.
            if (stmt.value) ConditionLiterals(*stmt.value, compared);
        });
        // An OnWeb that compares no event literals gives nothing to judge by, so no finding is
        // made.
        if (compared.equals.empty() && compared.prefixes.empty()) return;
        bool handled = std::find(compared.equals.begin(), compared.equals.end(), send.name) != compared.equals.end() ||
                       std::any_of(compared.prefixes.begin(), compared.prefixes.end(),
                                   [&](const std::string& prefix) { return send.name.starts_with(prefix); });
        if (!handled) Error(send, "a page sends \"" + send.name + "\", but " + owner + ".OnWeb compares no such event");
    }

    void CheckEmits() {
        std::set<std::string> subscribed;
        for (const PageEvent& subscription : subscriptions_) subscribed.insert(subscription.name);
        // A page that subscribes to "*" hears every event, so no script emit can lack a
        // subscriber.
        if (subscribed.contains("*")) return;
        for (const PageEvent& emit : scriptEmits_) {
            // Reported for each emit, so the same name emitted in two places gives two errors,
            // each at its own position.
            if (!subscribed.contains(emit.name)) Error(emit, "the scripts emit \"" + emit.name + "\", to which no page subscribes");
        }
    }

    void CheckSubscriptions() {
        for (const PageEvent& subscription : subscriptions_) {
            // The wildcard names no particular event and so has no emitter to look for.
            if (subscription.name == "*" || emitted_.contains(subscription.name)) continue;
            c_.findings.Warning(subscription.path, subscription.position, kTag,
                                "a page subscribes to \"" + subscription.name + "\", which nobody emits");
        }
    }

    // Uses Add because the place may be in a page, which has a path but no SourceModule as
    // Findings::Error requires.
    void Error(const PageEvent& at, std::string text) { c_.findings.Add(at.path, at.position, Severity::Error, kTag, std::move(text)); }

    const CheckContext& c_;
    fs::path pagesDir_;
    EventSummary summary_;
    std::vector<PageEvent> sends_;
    std::vector<PageEvent> subscriptions_;
    std::vector<PageEvent> scriptEmits_;
    std::set<std::string> emitted_;
    const ClassEntry* pump_ = nullptr;
    std::vector<PumpRow> rows_;
};

}  // namespace

EventSummary CheckEvents(const CheckContext& context, const std::filesystem::path& pagesDir) {
    return EventCheck(context, pagesDir).Run();
}

}  // namespace Reds
