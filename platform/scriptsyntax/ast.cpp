/*
 * Turns pieces of the syntax tree back into text: types as written, annotation names, and dotted
 * module paths.
 */
#include "platform/scriptsyntax/ast.h"

namespace Reds {

std::string Spell(const TypeRef& type) {
    if (type.arguments.empty()) return type.name;
    std::string text = type.name + "<";
    // Recursion handles nesting: array holding ref holding Entity gives "array<ref<Entity>>", and
    // a second argument is preceded by a comma and a space.
    for (size_t i = 0; i < type.arguments.size(); ++i) text += (i ? ", " : "") + Spell(type.arguments[i]);
    return text + ">";
}

const char* AnnotationName(AnnotationKind kind) {
    switch (kind) {
        case AnnotationKind::None: return "";
        case AnnotationKind::AddField: return "addField";
        case AnnotationKind::AddMethod: return "addMethod";
        case AnnotationKind::WrapMethod: return "wrapMethod";
        case AnnotationKind::ReplaceMethod: return "replaceMethod";
    }
    // Reached only by a value outside the enumerators.
    return "";
}

std::string FullName(const std::string& moduleName, const std::string& name) {
    return moduleName.empty() ? name : moduleName + "." + name;
}

std::string JoinPath(const std::vector<std::string>& parts) {
    std::string text;
    // The dot depends on text gathered so far, so the first part gets none; an empty list gives an
    // empty string.
    for (const std::string& part : parts) text += (text.empty() ? "" : ".") + part;
    return text;
}

}  // namespace Reds
