/*
 * Builds the avatar records by cloning existing game records and swapping their template.
 * CloneAvatarRecordsOnce picks row tables by avatar mode and passes them through CloneRows to
 * CloneAvatarRecord, which copies the flats, adds the template flat and only then creates the
 * record from them. The work runs under a once_flag, so the first call settles the outcome for the
 * process. The bench option is separate: it is read from an ini file and then kept.
 */
#include "plugin/sync/avatars/records.h"

#include <cctype>
#include <fstream>
#include <mutex>
#include <span>
#include <string>

#include "platform/engine/cname.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/type_system.h"
#include "platform/win/paths.h"
#include "plugin/core/base/log.h"
#include "plugin/core/base/options.h"
#include "plugin/sync/avatars/mode.h"

namespace Vantorel {
namespace {

constexpr std::string_view kTemplateFlat = "entityTemplatePath";

struct CloneRow {
    const char* source;
    const char* target;
    const char* templatePath;
};

const CloneRow kLookRows[] = {
    {"Character.Panam", "Character.VantorelLookMale", "vantorelrp\\avatar\\look_ma.ent"},
    {"Character.Panam", "Character.VantorelLookFemale", "vantorelrp\\avatar\\look_wa.ent"},
};
const CloneRow kLayerRows[] = {
    {"Character.Panam", "Character.VantorelLayerMale", "vantorelrp\\avatar\\look_layer_ma.ent"},
    {"Character.Panam", "Character.VantorelLayerFemale", "vantorelrp\\avatar\\look_layer_wa.ent"},
};
const CloneRow kItpRows[] = {
    {"Character.Panam", "Character.VantorelItpMale", "vantorelrp\\avatar\\look_itp_ma.ent"},
    {"Character.Panam", "Character.VantorelItpFemale", "vantorelrp\\avatar\\look_itp_wa.ent"},
};
const CloneRow kPartsRows[] = {
    {"Character.CitizenRichMaleCasual", "Character.VantorelAvatarMale", "vantorelrp\\avatar\\avatar_ma.ent"},
    {"Character.CitizenRichFemaleCasual", "Character.VantorelAvatarFemale", "vantorelrp\\avatar\\avatar_wa.ent"},
};

// Lower-cases the first letter only, since flats are looked up under that spelling:
// "EntityTemplatePath" becomes "entityTemplatePath" and so matches kTemplateFlat. The cast to
// unsigned char is needed because tolower is undefined for negative char values.
std::string FlatName(std::string_view property) {
    std::string flat(property);
    if (!flat.empty()) flat[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(flat[0])));
    return flat;
}

// Copies each flat of the source's record type (and its bases) but the template; how many the
// database took.
int CopyFlats(Engine::Class* type, std::string_view source, std::string_view target) {
    Engine::TweakDB& database = Engine::TweakDB::Get();
    int copied = 0;
    // Properties() is walked level by level because inherited flats must be copied too, from the
    // record's own type up to the class without a parent.
    for (Engine::Class* level = type; level; level = level->parent) {
        for (const Engine::Property& property : level->Properties()) {
            std::string flat = FlatName(property.name);
            // The template is left out here because CloneAvatarRecord adds it with the avatar's
            // own path.
            if (flat == kTemplateFlat) continue;
            // A flat's id is made from the record name, a dot and the flat name, as in
            // "Character.Panam" + "." + "entityTemplatePath". A property without a value in the
            // source is passed over and not counted.
            const Engine::FlatValue* value = database.GetFlat(Engine::TweakDBIdOf(std::string(source) + "." + flat));
            if (!value) continue;
            if (database.AddFlat(Engine::TweakDBIdOf(std::string(target) + "." + flat), value->Type(), value->Data())) {
                ++copied;
            }
        }
    }
    return copied;
}

void CloneRows(std::span<const CloneRow> rows) {
    for (const CloneRow& row : rows) CloneAvatarRecord(row.source, row.target, row.templatePath);
}

}  // namespace

bool CloneAvatarRecord(std::string_view source, std::string_view target, std::string_view templatePath) {
    Engine::TweakDB& database = Engine::TweakDB::Get();
    Engine::TweakDBID sourceId = Engine::TweakDBIdOf(source);
    Engine::TweakDBID targetId = Engine::TweakDBIdOf(target);
    Engine::Class* type = database.RecordType(sourceId);
    if (!type) {
        Log::Warning("[avatar] clone %.*s: source record missing", static_cast<int>(source.size()), source.data());
        return false;
    }
    // An existing target is left as it is, so a repeated clone neither copies flats again nor
    // changes the template.
    if (database.HasRecord(targetId)) return true;
    int flats = CopyFlats(type, source, target);
    if (Engine::IType* reference = Engine::TypeSystem::Get().GetType("raRef:CResource")) {
        // The flat holds the hash of the path, not its text, and `path` has to outlive the AddFlat
        // call that takes its address.
        Engine::ResourceReference path{Engine::ResourcePathHash(templatePath)};
        database.AddFlat(Engine::TweakDBIdOf(std::string(target) + "." + std::string(kTemplateFlat)), reference, &path);
    }
    // The flats are in the database before the record is made. UpdateRecord runs only when
    // CreateRecord succeeded, and both must succeed for true.
    bool created = database.CreateRecord(targetId, type) && database.UpdateRecord(targetId);
    Log::Info("[avatar] clone %.*s -> %.*s: %d flats, template %.*s, record %s", static_cast<int>(source.size()),
              source.data(), static_cast<int>(target.size()), target.data(), flats,
              static_cast<int>(templatePath.size()), templatePath.data(), created ? "created" : "FAILED");
    return created;
}

void CloneAvatarRecordsOnce(bool (*layerTemplatesReady)(), bool (*itpTemplatesReady)()) {
    static std::once_flag once;
    // Later calls return without looking at their arguments, so the two checks passed by the first
    // caller are the ones that count.
    std::call_once(once, [layerTemplatesReady, itpTemplatesReady] {
        const std::string& mode = CachedAvatarMode();
        if (mode == "parts") {
            CloneRows(kPartsRows);
            return;
        }
        if (mode != "look") return;
        CloneRows(kLookRows);
        // The ITP rows depend on both checks: when the layer check answers false, the ITP check is
        // not asked.
        if (!layerTemplatesReady()) return;
        CloneRows(kLayerRows);
        if (itpTemplatesReady()) CloneRows(kItpRows);
    });
}

bool AvatarBenchIn(const std::string& iniFile) {
    std::optional<std::filesystem::path> host = Win::ToHostPath(iniFile);
    if (!host) return false;
    std::ifstream in(*host, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        // A prefix test accepts the carriage return that binary mode leaves at the end of a
        // Windows line. It also accepts "avatarbench=10", but not a line with a leading space.
        if (line.starts_with("avatarbench=1")) return true;
    }
    return false;
}

bool ReadAvatarBench() {
    // The answer is fixed at the first call, so a later edit of the ini file shows only after a
    // restart.
    static const bool bench = [] {
        std::string folder = PluginDirectory();
        return !folder.empty() && AvatarBenchIn(folder + "vantorel.ini");
    }();
    return bench;
}

}  // namespace Vantorel
