/*
 * Converts the game server's binary messages to JSON and back. A message is a four-byte header
 * (channel, 16-bit kind, one byte the readers skip) and a payload whose layout depends on the
 * kind. Incoming messages go through DecodeServerBound, which picks a decoder by kind and checks
 * only afterwards whether the reader ran out of bytes. Outgoing ones are built by the Encode
 * functions, with Frame adding the header, and a few readers turn them back into JSON or single
 * values. The same number means different kinds in the two directions, so each has its own name
 * table.
 */
#include "tools/gameserver/codec.h"

#include <openssl/evp.h>

#include <array>
#include <cmath>
#include <map>

#include "tools/gameserver/wire_bytes.h"

namespace GameServer {
namespace {

using nlohmann::json;

// The position in the table is the kind's number, so a name must not be moved. Kind 5 has no name
// and, like numbers past the end, gives null, which DecodeServerBound reports as unknown.
const char* ServerBoundName(uint64_t kind) {
    static const char* names[] = {"AuthServerBound", "PlayerRestored", "PlayerAction",   "LocalState",
                                  "MountVehicle",    nullptr,          "UnmountVehicle", "ItemEquip",
                                  "Shoot",           "LocalTransform", "PuppetDamaged",  "CharacterText",
                                  "VoiceFrame",      "PackageData",    "ScriptEvent"};
    return kind < std::size(names) ? names[kind] : nullptr;
}

std::string Sha256Hex(const std::string& text) {
    unsigned char digest[32];
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr);
    return ToHex({digest, size});
}

// Reads in wire order. The result is an object of its own, which callers nest under a key, extend
// with more keys or merge with update.
json Xyz(Reader& r) {
    json v;
    v["x"] = r.F32();
    v["y"] = r.F32();
    v["z"] = r.F32();
    return v;
}

json DecodeLogin(Reader& r) {
    json f;
    f["userName"] = r.String(r.U32());
    f["protocolVersion"] = r.U32();
    // The token itself stays out of the JSON; its length and hash are enough to compare it with an
    // expected one.
    std::string token = r.String(r.U32());
    f["tokenLength"] = token.size();
    f["tokenSha256"] = Sha256Hex(token);
    return f;
}

json DecodeLocalState(Reader& r) {
    json f = Xyz(r);
    f["yaw"] = r.F32();
    // Bit 0 is the crouch, bits 1 and 2 the gait, bit 3 airborne. Flags 13 (binary 1101) give
    // crouch true, gait 2 and airborne true. The raw byte is kept beside them, so the upper bits
    // are not lost.
    uint64_t flags = r.U8();
    f["flags"] = flags;
    f["crouch"] = (flags & 1) != 0;
    f["gait"] = (flags >> 1) & 3;
    f["airborne"] = (flags & 8) != 0;
    f["aimPitch"] = r.F32();
    f["aimYaw"] = r.F32();
    f["time"] = r.U32();
    return f;
}

json DecodeLocalTransform(Reader& r) {
    json f = Xyz(r);
    // The names stand in wire order, and each takes the next four bytes; swapping two would swap
    // their values. With the position before and the integers after, the payload is 88 bytes.
    for (const char* name : {"qx", "qy", "qz", "qw", "speed", "vx", "vy", "vz", "angX", "angY", "angZ", "steer",
                             "throttle", "brake", "rpm"}) {
        f[name] = r.F32();
    }
    f["time"] = r.U32();
    f["ownerEpoch"] = r.U32();
    f["worldCarId"] = r.U64();
    return f;
}

json DecodeShoot(Reader& r) {
    json f;
    f["item"] = r.U64();
    f["start"] = Xyz(r);
    f["direction"] = Xyz(r);
    f["value"] = r.U32();
    f["shot"] = r.U32();
    f["time"] = r.U32();
    return f;
}

// A package message by its type; a range request with its fields.
json DecodePackageData(Reader& r) {
    json f;
    const uint64_t type = r.U8();
    // A list request is the type byte alone. Type 1 with more bytes behind it falls through to the
    // branch below and is shown by number and length.
    if (type == 1 && r.Rest().empty()) {
        f["type"] = "ListRequest";
        return f;
    }
    if (type != 2) {
        f["type"] = type;
        f["length"] = r.Rest().size();
        return f;
    }
    f["type"] = "RangeRequest";
    f["requestId"] = r.U32();
    // The hash travels as 32 raw bytes, not as text, and becomes 64 hexadecimal digits in the
    // JSON.
    std::string hash = r.String(32);
    f["manifestSha256"] = ToHex({reinterpret_cast<const uint8_t*>(hash.data()), hash.size()});
    f["part"] = r.U16();
    f["offset"] = r.U64();
    f["length"] = r.U32();
    return f;
}

// Resource and event names with their lengths first, then the JSON text to the end.
json DecodeScriptEvent(Reader& r) {
    json f;
    // Each name has a one-byte length before it, so it can be up to 255 bytes long. The JSON text
    // has no length and is kept as a string without being parsed.
    f["resource"] = r.String(r.U8());
    f["event"] = r.String(r.U8());
    std::span<const uint8_t> rest = r.Rest();
    f["json"] = std::string(rest.begin(), rest.end());
    return f;
}

// Decodes a payload by its kind without reporting a short one; the caller has to ask the reader
// afterwards and drop the fields if it ran out.
json DecodeFields(uint64_t kind, Reader& r) {
    // Starts as an empty object rather than null, so a kind without payload, such as 6, still
    // yields {}.
    json f = json::object();
    switch (kind) {
        case 0: return DecodeLogin(r);
        case 1: return Xyz(r);
        case 2:
            f["action"] = r.U8();
            // Puts x, y and z beside "action" instead of nesting them. The action is read first
            // because it comes first on the wire.
            f.update(Xyz(r));
            return f;
        case 3: return DecodeLocalState(r);
        case 4:
            f = Xyz(r);
            f["yaw"] = r.F32();
            f["vehicleRecord"] = r.U64();
            return f;
        case 6: return f;
        case 7:
            f["slot"] = r.U64();
            f["item"] = r.U64();
            f["isWeapon"] = r.U8();
            f["unequip"] = r.U8();
            return f;
        case 8: return DecodeShoot(r);
        case 9: return DecodeLocalTransform(r);
        case 10:
            f["target"] = r.U64();
            f["damage"] = r.F32();
            f["shot"] = r.U32();
            f["hit"] = Xyz(r);
            f["bodyPart"] = r.U8();
            f["melee"] = r.U8();
            return f;
        case 11: {
            std::span<const uint8_t> rest = r.Rest();
            f["text"] = std::string(rest.begin(), rest.end());
            return f;
        }
        case 12:
            f["flags"] = r.U8();
            f["sequence"] = r.U8();
            // Only the size of the sound data is kept, not the data.
            f["opusLength"] = r.Rest().size();
            return f;
        case 13: return DecodePackageData(r);
        case 14: return DecodeScriptEvent(r);
        // Catches a kind that is given a name in ServerBoundName before it has a case here.
        default:
            f["length"] = r.Rest().size();
            f["hex"] = ToHex(r.Rest());
            return f;
    }
}

// Wraps round instead of clamping, which suits angles counted in 65536ths of a turn: a yaw of -90
// degrees becomes -16384 and then 49152, the same as 270 degrees.
uint16_t ToU16(double value) { return static_cast<uint16_t>(static_cast<int64_t>(std::lround(value)) & 0xffff); }
// Clamps, because wrapping would flip the sign: a speed of 400 times 100 is 40000 and is sent as
// 32767.
int16_t ToI16(double value) { return static_cast<int16_t>(std::clamp<long>(std::lround(value), -32768, 32767)); }
int8_t ToI8(double value) { return static_cast<int8_t>(std::clamp<long>(std::lround(value), -128, 127)); }

// Writes one batch entry: 25 fixed bytes, then 4 for the aim and 25 for the vehicle block when
// present. DescribeBatch steps over the optional parts by these sizes, so a change here needs the
// same change there.
void PutEntry(Writer& w, const BatchEntry& e) {
    uint8_t flags = 0;
    if (e.vehicle) flags |= 0x01;
    if (e.crouch) flags |= 0x02;
    if (e.aim) flags |= 0x04;
    // 0x40 says that a gait is given at all, which sets gait 0 apart from none. The gait fills
    // bits 3 and 4, and 0x20 is the vertical flag: gait 2 with vertical gives 0x40 + 0x10 + 0x20 =
    // 0x70. Without a gait, vertical is not sent.
    if (e.gait && !e.vehicle) flags |= static_cast<uint8_t>(0x40 | ((*e.gait & 3) << 3) | (e.vertical ? 0x20 : 0));
    // Only announces the velocity; its values follow in the trailer that EncodeTransformBatch adds
    // after the last entry.
    if (e.velocity && !e.vehicle) flags |= 0x80;
    w.U32(e.netId).U32(e.time);
    // Positions go out in hundredths as signed 32-bit numbers: -1.5 becomes -150, sent as
    // 0xFFFFFF6A. Centimetres reverses this.
    w.U32(static_cast<uint32_t>(static_cast<int32_t>(std::lround(e.x * 100))));
    w.U32(static_cast<uint32_t>(static_cast<int32_t>(std::lround(e.y * 100))));
    w.U32(static_cast<uint32_t>(static_cast<int32_t>(std::lround(e.z * 100))));
    w.U16(ToU16(e.yaw * 65536.0 / 360.0)).U16(ToU16(e.interval * 1000)).U8(flags);
    // The first value is sent in hundredths and clamps; the second is an angle and wraps like the
    // yaw.
    if (e.aim) w.U16(static_cast<uint16_t>(ToI16(e.aim->first * 100))).U16(ToU16(e.aim->second * 65536.0 / 360.0));
    if (!e.vehicle) return;
    const BatchEntry::Vehicle& v = *e.vehicle;
    // Scales a quaternion part of 1.0 to 32767, the largest signed 16-bit value.
    for (double q : v.q) w.U16(static_cast<uint16_t>(ToI16(q * 32767)));
    for (double s : v.v) w.U16(static_cast<uint16_t>(ToI16(s * 100)));
    for (double x : v.extra) w.U16(static_cast<uint16_t>(ToI16(x * 1000)));
    w.U8(static_cast<uint8_t>(ToI8(v.steer * 127))).U8(static_cast<uint8_t>(ToI8(v.throttle * 127)));
    // The brake has no negative side, so it uses the whole unsigned byte: 0.5 gives 128, and
    // values below 0 or above 1 are clamped.
    w.U8(static_cast<uint8_t>(std::clamp<long>(std::lround(v.brake * 255), 0, 255))).U16(v.rpm);
}

const std::map<std::string, uint16_t>& KindsByName() {
    static const std::map<std::string, uint16_t> kinds = {
        {"AuthResultClientBound", kAuthResult},       {"SpawnEntity", kSpawnEntity},
        {"TeleportEntity", kTeleportEntity},          {"DestroyEntity", kDestroyEntity},
        {"EquipItemEntity", kEquipItemEntity},        {"VehicleTransformEntity", kVehicleTransformEntity},
        {"EntityShoot", kEntityShoot},                {"EntityHealth", kEntityHealth},
        {"LocalPlayerHealth", kLocalPlayerHealth},    {"EntityTransformBatch", kEntityTransformBatch},
        {"CharacterText", kCharacterText},            {"SyncText", kSyncText},
        {"VoiceFrame", kVoiceFrame},                  {"PackageData", kPackageData},
        {"ScriptEvent", kScriptEvent}};
    return kinds;
}

// Accepts a known name or any number up to 65535, so a script can send kinds that have no name. A
// missing kind arrives as null and gives nullopt, as do negative numbers and fractions.
std::optional<uint16_t> KindOf(const json& kind) {
    if (kind.is_number_unsigned() && kind.get<uint64_t>() <= 0xffff) return kind.get<uint16_t>();
    if (!kind.is_string()) return std::nullopt;
    auto found = KindsByName().find(kind.get<std::string>());
    if (found == KindsByName().end()) return std::nullopt;
    return found->second;
}

// The fallback covers only a missing key. A value of the wrong type throws a json exception, which
// EncodeScriptItem turns into its error text.
template <typename T>
T Field(const json& item, const char* name, T fallback) {
    auto found = item.find(name);
    return found == item.end() ? fallback : found->get<T>();
}

float F(const json& item, const char* name) { return Field<float>(item, name, 0.0f); }

BatchEntry EntryFromJson(const json& j) {
    BatchEntry e;
    e.netId = Field<uint32_t>(j, "netId", 0);
    e.time = Field<uint32_t>(j, "time", 0);
    e.x = Field<double>(j, "x", 0);
    e.y = Field<double>(j, "y", 0);
    e.z = Field<double>(j, "z", 0);
    e.yaw = Field<double>(j, "yaw", 0);
    // In seconds; the default goes out as 50, since PutEntry sends thousandths.
    e.interval = Field<double>(j, "interval", 0.05);
    e.crouch = Field<bool>(j, "crouch", false);
    // Left unset when the key is missing, so PutEntry does not raise the 0x40 flag; a default of 0
    // would claim a gait.
    if (j.contains("gait")) e.gait = j["gait"].get<int>();
    e.vertical = Field<bool>(j, "vertical", false);
    if (j.contains("aim")) e.aim = std::pair{j["aim"].at(0).get<double>(), j["aim"].at(1).get<double>()};
    if (j.contains("velocity")) e.velocity = j["velocity"].get<std::array<double, 3>>();
    if (j.contains("vehicle")) {
        const json& v = j["vehicle"];
        BatchEntry::Vehicle vehicle;
        // A list with fewer than four values throws from at(). Without the key the quaternion
        // keeps the struct's initial values.
        if (v.contains("q")) for (int i = 0; i < 4; ++i) vehicle.q[i] = v["q"].at(i).get<double>();
        if (v.contains("v")) for (int i = 0; i < 3; ++i) vehicle.v[i] = v["v"].at(i).get<double>();
        if (v.contains("extra")) for (int i = 0; i < 3; ++i) vehicle.extra[i] = v["extra"].at(i).get<double>();
        vehicle.steer = Field<double>(v, "steer", 0);
        vehicle.throttle = Field<double>(v, "throttle", 0);
        vehicle.brake = Field<double>(v, "brake", 0);
        vehicle.rpm = Field<uint16_t>(v, "rpm", 0);
        e.vehicle = vehicle;
    }
    return e;
}

// Builds the payload, without header, from a script item. Missing fields take defaults, so an item
// needs to name only what its test is about. A kind without a case yields an empty payload.
std::vector<uint8_t> RecordPayload(uint16_t kind, const json& item) {
    Writer w;
    auto opus = [&] {
        std::vector<uint8_t> bytes;
        FromHex(Field<std::string>(item, "opus", ""), bytes);
        return bytes;
    };
    switch (kind) {
        case kAuthResult: w.U8(Field<uint32_t>(item, "result", 0)).U32(Field<uint32_t>(item, "serverVersion", 9)); break;
        case kSpawnEntity: w.U64(Field<uint64_t>(item, "netId", 0)).U64(Field<uint64_t>(item, "record", 0)).F32(F(item, "x")).F32(F(item, "y")).F32(F(item, "z")); break;
        case kTeleportEntity: w.U64(Field<uint64_t>(item, "netId", 0)).F32(F(item, "x")).F32(F(item, "y")).F32(F(item, "z")).F32(F(item, "yaw")); break;
        case kDestroyEntity: w.U64(Field<uint64_t>(item, "netId", 0)); break;
        case kEquipItemEntity:
            w.U64(Field<uint64_t>(item, "netId", 0)).U64(Field<uint64_t>(item, "slot", 0)).U64(Field<uint64_t>(item, "item", 0));
            w.U8(Field<bool>(item, "isWeapon", false)).U8(Field<bool>(item, "unequip", false));
            break;
        case kVehicleTransformEntity:
            w.U64(Field<uint64_t>(item, "netId", 0)).F32(F(item, "x")).F32(F(item, "y")).F32(F(item, "z"));
            w.F32(F(item, "qx")).F32(F(item, "qy")).F32(F(item, "qz")).F32(Field<float>(item, "qw", 1));
            // With qw 1 and the other parts 0, an item without a rotation gets the identity
            // quaternion.
            break;
        case kEntityShoot:
            w.U64(Field<uint64_t>(item, "netId", 0));
            // The 32 bytes after the net id are sent as zeros, which makes the payload 40 bytes
            // long.
            for (int i = 0; i < 32; ++i) w.U8(0);
            break;
        case kEntityHealth:
            w.U64(Field<uint64_t>(item, "netId", 0)).F32(F(item, "health")).F32(F(item, "maxHealth")).U8(Field<bool>(item, "dead", false));
            break;
        case kLocalPlayerHealth:
            w.F32(F(item, "health")).F32(F(item, "maxHealth")).F32(F(item, "damage"));
            w.U8(Field<bool>(item, "dead", false)).U8(Field<bool>(item, "respawned", false));
            break;
        case kEntityTransformBatch: {
            std::vector<BatchEntry> entries;
            for (const json& e : Field<json>(item, "entries", json::array())) entries.push_back(EntryFromJson(e));
            std::vector<uint8_t> message = EncodeTransformBatch(Field<uint32_t>(item, "serverTime", 0), entries);
            // EncodeTransformBatch returns a framed message; its four header bytes are cut off
            // because EncodeScriptItem adds a header with the item's own channel.
            std::vector<uint8_t> payload(message.begin() + 4, message.end());
            // Byte 4 is the entry count, right after the four bytes of server time. Overriding it
            // lets a script send a count that differs from the entries that follow.
            if (item.contains("count")) payload[4] = item["count"].get<uint8_t>();
            return payload;
        }
        case kCharacterText:
        case kSyncText: w.Text(Field<std::string>(item, "text", "")); break;
        case kVoiceFrame:
            w.U64(Field<uint64_t>(item, "speaker", 0)).U8(Field<uint32_t>(item, "flags", 0)).U8(Field<uint32_t>(item, "sequence", 0));
            w.Bytes(opus());
            break;
        case kScriptEvent: {
            const std::string resource = Field<std::string>(item, "resource", "");
            const std::string event = Field<std::string>(item, "event", "");
            // The same layout DecodeScriptEvent reads: both names with a one-byte length, then the
            // JSON text up to the end.
            w.U8(resource.size()).Text(resource).U8(event.size()).Text(event).Text(Field<std::string>(item, "json", ""));
            break;
        }
        default: break;  // raw kinds carry "hex", handled by the caller
    }
    return w.bytes;
}

// Indexed by kind like ServerBoundName, so the order has to agree with the kind constants, and the
// names with those in KindsByName.
const char* ClientBoundName(uint64_t kind) {
    static const char* names[] = {"AuthResultClientBound", "SpawnEntity",          "TeleportEntity",
                                  "DestroyEntity",         "EquipItemEntity",      "VehicleTransformEntity",
                                  "EntityShoot",           "EntityHealth",         "LocalPlayerHealth",
                                  "EntityTransformBatch",  "CharacterText",        "SyncText",
                                  "VoiceFrame",            "PackageData",          "ScriptEvent"};
    return kind < std::size(names) ? names[kind] : nullptr;
}

// The cast to a signed type brings negative positions back: 0xFFFFFF6A becomes -150 and then -1.5.
double Centimetres(Reader& r) { return static_cast<int32_t>(r.U32()) / 100.0; }

// The entries of a batch as this server encodes them (PutEntry); stops at the first entry cut short.
json DescribeBatch(Reader& r) {
    json f;
    f["serverTime"] = r.U32();
    uint64_t count = r.U8();
    json entries = json::array();
    for (uint64_t i = 0; i < count && !r.IsShort(); ++i) {
        json e;
        e["netId"] = r.U32();
        // The skipped values still have to be read, or the fields after them would come from the
        // wrong bytes.
        r.U32();  // time
        e["x"] = Centimetres(r);
        e["y"] = Centimetres(r);
        e["z"] = Centimetres(r);
        e["yaw"] = static_cast<double>(r.U16()) * 360.0 / 65536.0;
        r.U16();  // interval
        uint64_t flags = r.U8();
        if (flags & 0x04) r.U32();  // aim
        // The vehicle block is four, three and three 16-bit values, three single bytes and a
        // 16-bit rpm: 8 + 6 + 6 + 3 + 2 = 25.
        if (flags & 0x01) r.String(25);  // vehicle block
        // Checked before the push, so an entry that was cut short is not listed with made-up
        // values.
        if (r.IsShort()) break;
        entries.push_back(e);
    }
    f["entries"] = entries;
    return f;
}

json DescribeClientFields(uint64_t kind, Reader& r) {
    json f;
    switch (kind) {
        case kSpawnEntity:
            f["netId"] = r.U64();
            f["record"] = r.U64();
            f.update(Xyz(r));
            return f;
        case kTeleportEntity:
            f["netId"] = r.U64();
            f.update(Xyz(r));
            f["yaw"] = r.F32();
            return f;
        case kDestroyEntity:
            f["netId"] = r.U64();
            return f;
        case kCharacterText:
        case kSyncText: {
            std::span<const uint8_t> rest = r.Rest();
            f["text"] = std::string(rest.begin(), rest.end());
            return f;
        }
        case kEntityTransformBatch: return DescribeBatch(r);
        default: f["length"] = r.Rest().size(); return f;
    }
}

}  // namespace

nlohmann::json DescribeClientBound(std::span<const uint8_t> message) {
    Reader header(message);
    header.U8();
    uint64_t kind = header.U16();
    header.U8();
    const char* name = header.IsShort() ? nullptr : ClientBoundName(kind);
    // A message with a short header or a kind without a name is described only by its full length.
    if (!name) return {{"name", "bytes"}, {"fields", {{"length", message.size()}}}};
    Reader reader(message.subspan(4));
    return {{"name", name}, {"fields", DescribeClientFields(kind, reader)}};
}

std::optional<uint64_t> DestroyedId(std::span<const uint8_t> message) {
    Reader r(message);
    r.U8();
    uint64_t kind = r.U16();
    r.U8();
    uint64_t netId = r.U64();
    // One check after all the reads is enough: a message under 12 bytes (header plus net id)
    // leaves the reader short, and the id is not used.
    if (r.IsShort() || kind != kDestroyEntity) return std::nullopt;
    return netId;
}

std::optional<std::string> CharacterTextOf(std::span<const uint8_t> message) {
    Reader r(message);
    r.U8();
    uint64_t kind = r.U16();
    r.U8();
    // A message of this kind with nothing after the header gives an empty string, not nullopt.
    if (r.IsShort() || kind != kCharacterText) return std::nullopt;
    std::span<const uint8_t> rest = r.Rest();
    return std::string(rest.begin(), rest.end());
}

// The result takes one of three forms: "fields" for a decoded message, "unknown" for a kind
// without a name, and "faulty" for a message that ends too early. The last two carry the bytes as
// "hex": the whole message when the header is short, otherwise the payload alone.
nlohmann::json DecodeServerBound(std::span<const uint8_t> message) {
    json line;
    Reader header(message);
    uint64_t channel = header.U8();
    uint64_t kind = header.U16();
    header.U8();
    if (header.IsShort()) {
        line["faulty"] = true;
        line["hex"] = ToHex(message);
        return line;
    }
    line["kind"] = kind;
    line["channel"] = channel;
    const char* name = ServerBoundName(kind);
    std::span<const uint8_t> payload = message.subspan(4);
    if (name == nullptr) {
        line["unknown"] = true;
        line["hex"] = ToHex(payload);
        return line;
    }
    line["name"] = name;
    Reader reader(payload);
    json fields = DecodeFields(kind, reader);
    // Fields read past the end would hold values that were never sent, so all of them are dropped
    // in favour of the raw payload.
    if (reader.IsShort()) {
        line["faulty"] = true;
        line["hex"] = ToHex(payload);
        return line;
    }
    line["fields"] = fields;
    return line;
}

// Puts the four-byte header in front of a payload. The readers in this codec, and the batch case
// of RecordPayload, count on exactly four bytes.
std::vector<uint8_t> Frame(uint8_t channel, uint16_t kind, std::span<const uint8_t> payload) {
    Writer w;
    w.U8(channel).U16(kind).U8(0).Bytes(payload);
    return w.bytes;
}

std::vector<uint8_t> EncodeAuthResult(uint8_t result, uint32_t serverVersion) {
    Writer w;
    w.U8(result).U32(serverVersion);
    return Frame(0, kAuthResult, w.bytes);
}

std::vector<uint8_t> EncodeSpawn(uint64_t netId, uint64_t record, float x, float y, float z) {
    Writer w;
    w.U64(netId).U64(record).F32(x).F32(y).F32(z);
    return Frame(0, kSpawnEntity, w.bytes);
}

// The text has no length of its own; it runs to the end of the message, which is how
// CharacterTextOf reads it.
std::vector<uint8_t> EncodeText(uint16_t kind, std::string_view text) {
    Writer w;
    w.Text(text);
    return Frame(0, kind, w.bytes);
}

// Writes the server time, a one-byte count, the entries, and last an optional velocity trailer.
// The count and the trailer's entry index are single bytes, so a batch should hold at most 255
// entries.
std::vector<uint8_t> EncodeTransformBatch(uint32_t serverTime, const std::vector<BatchEntry>& entries) {
    Writer w;
    w.U32(serverTime).U8(entries.size());
    Writer trailer;
    size_t records = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        PutEntry(w, entries[i]);
        // Has to select the same entries for which PutEntry sets 0x80, otherwise the flags and the
        // trailer disagree.
        if (!entries[i].velocity || entries[i].vehicle) continue;
        trailer.U8(i);
        for (double v : *entries[i].velocity) trailer.U16(static_cast<uint16_t>(ToI16(v * 100)));
        ++records;
    }
    // The trailer is 'V', a record count and 7 bytes a record: the entry's index and three signed
    // 16-bit hundredths. Velocities on entries 0 and 2 make 2 + 14 = 16 bytes. Without any
    // velocity the trailer is left out entirely.
    if (records > 0) w.U8('V').U8(records).Bytes(trailer.bytes);
    return Frame(0, kEntityTransformBatch, w.bytes);
}

std::optional<std::vector<uint8_t>> EncodeScriptItem(const nlohmann::json& item, std::string& error) {
    try {
        std::vector<uint8_t> message;
        // "bytes" is the complete message, header included, so "kind", "channel" and "hex" are
        // ignored when it is given.
        if (item.contains("bytes")) {
            if (!FromHex(item["bytes"].get<std::string>(), message)) {
                error = "\"bytes\" is not hexadecimal";
                return std::nullopt;
            }
        } else {
            std::optional<uint16_t> kind = KindOf(item.value("kind", json()));
            if (!kind) {
                error = "no \"kind\" the server knows (a record name or a number)";
                return std::nullopt;
            }
            std::vector<uint8_t> payload;
            // "hex" replaces only the payload; the header is still built from "kind" and
            // "channel".
            if (item.contains("hex")) {
                if (!FromHex(item["hex"].get<std::string>(), payload)) {
                    error = "\"hex\" is not hexadecimal";
                    return std::nullopt;
                }
            } else {
                payload = RecordPayload(*kind, item);
            }
            message = Frame(Field<uint8_t>(item, "channel", 0), *kind, payload);
        }
        // Cuts bytes off the end of the finished message, whichever way it was built. The cut is
        // limited to the message's size: of 10 bytes, a cut of 4 leaves 6 and a cut of 40 leaves
        // none.
        size_t cut = Field<size_t>(item, "truncate", 0);
        message.resize(message.size() - std::min(cut, message.size()));
        return message;
    } catch (const json::exception& e) {
        error = e.what();
        return std::nullopt;
    }
}

}  // namespace GameServer
