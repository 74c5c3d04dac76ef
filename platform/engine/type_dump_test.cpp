/*
 * Registers a small script class with one method, one property and a name mapping, then dumps the
 * whole table, parses it back and checks that each of them appears. It works on the process-wide
 * type system, so what it registers stays there for later tests in the same process.
 */
#include "platform/engine/type_dump.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/engine/script_functions.h"
#include "platform/engine/type_system.h"

namespace {

TEST(TypeDumpTest, HoldsClassesWithTheirFunctionsPropertiesAndTheNameMaps) {
    Engine::TypeSystem& types = Engine::TypeSystem::Get();
    Engine::Class* dumped = Engine::DefineScriptClass("TypeDumpTestSystem", types.GetClass("gameIGameSystem"));
    Engine::DefineScriptMethod(dumped, "OnSyncPacket", {{"String", "handle:IScriptable"}, "Bool"}, {});
    dumped->AddProperty("Bool", "FullyConnected", 16);
    types.SetScriptToNative("Test.TypeDumpTestSystem", "TypeDumpTestSystem");

    nlohmann::json table = nlohmann::json::parse(Engine::DumpTypeTable());
    const nlohmann::json* entry = nullptr;
    for (const nlohmann::json& c : table["classes"]) {
        // The pointer refers into the parsed table, which must stay alive and unchanged while the
        // entry is used.
        if (c["name"] == "TypeDumpTestSystem") entry = &c;
    }
    // An assertion that stops the test, because the next lines dereference the pointer; the size
    // check below likewise guards the index 0.
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ((*entry)["parent"], "gameIGameSystem");
    ASSERT_EQ((*entry)["methods"].size(), 1u);
    const nlohmann::json& method = (*entry)["methods"][0];
    EXPECT_EQ(method["name"], "OnSyncPacket");
    EXPECT_EQ(method["return"], "Bool");
    EXPECT_EQ(method["params"][1]["type"], "handle:IScriptable");
    EXPECT_EQ((*entry)["properties"][0]["name"], "FullyConnected");
    EXPECT_EQ(table["scriptToNative"]["Test.TypeDumpTestSystem"], "TypeDumpTestSystem");
    // This pair is not set by the test, so it has to come from the type system's own start-up
    // registration.
    EXPECT_EQ(table["nativeToScript"]["gameIGameSystem"], "IGameSystem");
}

}  // namespace
