// [layout]: the animation feature the plug-in fills by field name extends its base and has
// the contract's Float fields in their order.
#include "tools/reds/check/checks.h"

namespace Reds {

// Searches the scripts for the class named by the contract and compares its parent, then its
// fields by position, then their count. A wrong parent does not end the check, so one run can
// report several problems of the class. Scripts without that class give no finding here.
void CheckLayout(const CheckContext& c) {
    constexpr const char* kTag = "layout";
    for (const SourceModule& file : c.scripts.Scripts()) {
        for (const ClassDecl& decl : file.classes) {
            if (decl.name != c.contract.layerClass) continue;
            if (!decl.parent || decl.parent->resolved != c.contract.layerParent) {
                c.findings.Error(file, decl.position, kTag, decl.name + " must extend " + c.contract.layerParent);
            }
            const std::vector<std::string>& expected = c.contract.layerFields;
            // Stops at the shorter list: with three expected fields and two declared, two pairs
            // are compared and the count below reports the rest. Two swapped fields give two
            // errors, one per position.
            for (size_t i = 0; i < decl.fields.size() && i < expected.size(); ++i) {
                const Field& field = decl.fields[i];
                if (field.name != expected[i]) {
                    c.findings.Error(file, field.position, kTag,
                                     decl.name + " field " + std::to_string(i + 1) + " is " + field.name + ", the plug-in writes " + expected[i]);
                } else if (field.type.resolved != c.contract.layerType || !field.type.arguments.empty()) {
                    c.findings.Error(file, field.position, kTag, decl.name + "." + field.name + " must be " + c.contract.layerType);
                }
            }
            if (decl.fields.size() != expected.size()) {
                c.findings.Error(file, decl.position, kTag,
                                 decl.name + " has " + std::to_string(decl.fields.size()) + " fields, the plug-in writes " +
                                     std::to_string(expected.size()));
            }
        }
    }
}

}  // namespace Reds
