#pragma once
// An install over an existing one never leaves a broken launcher. The new program and bundle
// are first written beside the old ones under names of their own; then the bundle folder is
// swapped in (the old one set aside and removed) and last the program replaces the old one in
// one rename. Interrupted at any point, the old or the new program is there whole, and a whole
// bundle lies at resources\mod or, between the swap's two renames, set aside; the next install
// first puts a set-aside bundle back and removes what an interrupted one left unfinished.
#include <string>
#include <string_view>

#include "launcher/app/result.h"

namespace installer {

struct InstallLayout {
    explicit InstallLayout(std::string_view folder);

    std::string folder;          // D
    std::string program;         // D\Vantorel Vovezazid ER.exe
    std::string staged_program;  // the new program until it replaces the old one
    std::string bundle;          // D\resources\mod
    std::string staged_bundle;   // the new bundle until it is swapped in
    std::string set_aside;       // the old bundle between the swap's renames
};

// Puts a set-aside bundle back when none is in place, and removes a set-aside bundle that the
// new one already replaced, a staged bundle and a staged program.
util::Status recover_interrupted_install(const InstallLayout& layout);

// At the launcher's start: a bundle that an interrupted setup left set aside goes back to
// resources\mod when nothing is there, so that Play finds it. Nothing is done while a setup runs:
// that one finishes the swap itself. True when the bundle was put back.
bool put_back_set_aside_bundle(const InstallLayout& layout);

// The staged bundle becomes resources\mod; the old one goes.
util::Status swap_in_bundle(const InstallLayout& layout);

// The staged program replaces the old one in one rename, retried every 250 ms for up to 8 s while
// the old one exists, since a copy that was just ended may still hold it for a moment.
util::Status replace_program(const InstallLayout& layout);

}  // namespace installer
