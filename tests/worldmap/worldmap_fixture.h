#pragma once
// The places and the map screens in the bundle's scripts: the scripts are loaded once per suite
// (with the probes of tests/worldmap/probes), and each test starts with the local player at the
// origin, no places, no pins, no route and the map closed.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/engine/entity.h"
#include "tests/scriptface/suite_bundle.h"

namespace WorldMap {

using Object = Engine::Handle<Engine::IScriptable>;

class LoadedMaps final : public ScriptFace::SuiteBundle {
public:
    void Start() { SuiteBundle::Start("tests/worldmap/probes"); }
};


class MapSuite : public testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    static LoadedMaps& Bundle() { return *bundle_; }

    // A probe of tests/worldmap/probes by its short name.
    template <class Result, class... Values>
    Result Probe(const std::string& name, Values... values) {
        return Bundle().CallGlobal<Result>("Vantorel.Tests.WorldMap." + name, values...);
    }
    template <class... Values>
    void Run(const std::string& name, Values... values) {
        Bundle().CallGlobalVoid("Vantorel.Tests.WorldMap." + name, values...);
    }
    std::string Text(const std::string& name) { return Probe<Engine::String>(name).c_str(); }
    template <class... Values>
    std::string Text(const std::string& name, Values... values) {
        return Probe<Engine::String>(name, values...).c_str();
    }

    // The server's places line reaches the scripts; true when they took it.
    bool Places(const std::string& text) { return Probe<bool>("TestPlaces", Engine::String(text)); }
    // Frames of the engine, each of which also updates the open map, the minimap and the markers.
    void Frames(int count, double dt);
    // The lines the scripts logged that begin with the prefix.
    std::vector<std::string> Logs(const std::string& prefix);
    // The texts of the visible widgets under the widget, in tree order.
    static std::vector<std::string> VisibleTexts(const Object& widget);
    // The visible widget of that name under the widget; empty when none.
    static Object FindVisible(const Object& widget, const std::string& name);
    static Object Find(const Object& widget, const std::string& name);

    static inline LoadedMaps* bundle_ = nullptr;
    Object player_;
};

}  // namespace WorldMap
