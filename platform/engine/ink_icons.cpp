/*
 * Answers script requests to show an icon on an image widget. RequestSetImage queues a request,
 * and the next LoadRequestedIcons looks its record up among the icons given to DescribeIcon, sets
 * the image and calls the controller back with the result. GetDesiredSize answers the icon's size
 * one such call later, as a layout would. The queue and the list of shown icons hold their objects
 * weakly, so an image or a controller may end while a request waits.
 */
#include "platform/engine/ink_icons.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <utility>

#include "platform/engine/class_type.h"
#include "platform/engine/enum_type.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/named_callbacks.h"
#include "platform/engine/native_class.h"
#include "platform/engine/native_function.h"
#include "platform/engine/resource_path.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/type_system.h"

// The callback data's properties sit at fixed places of a class with virtual functions.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace Engine {
namespace {

// "inkIconResult".
constexpr int32_t kSuccess = 0;
constexpr int32_t kUnknownIconTweak = 3;

Class* callbackDataClass = nullptr;

class IconCallbackData final : public IScriptable {
public:
    Class* GetNativeType() override { return callbackDataClass; }
    int32_t loadResult = kSuccess;
    WeakHandle<IScriptable> targetWidget;
};

struct IconRequest {
    WeakHandle<IScriptable> controller;
    WeakHandle<InkWidget> image;
    std::string record;
    CName callback;
};

// `laidOut` turns true at the LoadRequestedIcons after the one that showed the icon; until then
// GetDesiredSize ignores the entry.
struct LoadedIcon {
    WeakHandle<InkWidget> image;
    Vector2 nativeSize;
    bool laidOut = false;
};

std::map<std::string, IconFacts, std::less<>> icons;
std::vector<IconRequest> requests;
std::vector<LoadedIcon> loaded;
// The records of accepted requests in order, repeats included. The list outlasts DropIconRequests
// and is emptied by ForgetIcons.
std::vector<std::string> asked;

void RequestSetImage(IScriptable*, StackFrame* frame, void*, IType*) {
    IconRequest request;
    Handle<IScriptable> controller;
    WeakHandle<IScriptable> image;
    String record;
    frame->ReadArgument(&controller);
    frame->ReadArgument(&image);
    frame->ReadArgument(&record);
    frame->ReadArgument(&request.callback);
    frame->SkipEndOfArguments();
    Handle<IScriptable> target = image.Lock();
    auto* widget = dynamic_cast<InkImage*>(target.Get());
    // Without a living image widget the request is dropped: it is not listed in `asked`, and its
    // callback does not run.
    if (!widget) return;
    request.controller = WeakHandle<IScriptable>(controller);
    request.image = WeakHandle<InkWidget>(Handle<InkWidget>(widget));
    request.record = record.c_str();
    asked.push_back(request.record);
    requests.push_back(std::move(request));
}

void GetDesiredSize(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (!result) return;
    Vector2 size;
    for (const LoadedIcon& icon : loaded) {
        if (icon.laidOut && icon.image.Lock().Get() == context) size = icon.nativeSize;
    }
    *static_cast<Vector2*>(result) = size;
}

// The image shows the icon: its size is the layout's to learn at the next frame.
void ShowIcon(InkWidget& widget, const IconFacts& facts) {
    auto& image = static_cast<InkImage&>(widget);
    image.atlas = ResRef{ResourcePathHash(facts.atlas)};
    image.texturePart = NamePool::Add(facts.part.c_str());
    // Keeps one entry per image. The new one starts without a layout, so an image that changes its
    // icon has no size again until the next load.
    std::erase_if(loaded, [&](const LoadedIcon& icon) { return icon.image.Lock().Get() == &widget; });
    loaded.push_back({WeakHandle<InkWidget>(Handle<InkWidget>(&widget)), facts.nativeSize, false});
}

void Answer(const IconRequest& request, InkWidget& widget, int32_t result) {
    Handle<IScriptable> controller = request.controller.Lock();
    // No answer goes out when the controller ended or no callback was named; a known icon has been
    // set all the same.
    if (!controller || NamePool::Text(request.callback).empty()) return;
    Handle<IconCallbackData> data = MakeHandle<IconCallbackData>();
    data->loadResult = result;
    data->targetWidget = WeakHandle<IScriptable>(Handle<IScriptable>(&widget));
    CallNamedCallback(controller.Get(), request.callback, Handle<IScriptable>(data));
}

}  // namespace

void DescribeIcon(std::string_view record, const IconFacts& facts) { icons.insert_or_assign(std::string(record), facts); }

void ForgetIcons() {
    icons.clear();
    requests.clear();
    loaded.clear();
    asked.clear();
}

std::vector<std::string> RequestedIcons() { return asked; }

void LoadRequestedIcons() {
    std::erase_if(loaded, [](const LoadedIcon& icon) { return !icon.image.Lock(); });
    // Has to come before the new requests are served, or the icons shown below would count as laid
    // out in the same call.
    for (LoadedIcon& icon : loaded) icon.laidOut = true;
    // Taking the queue out first lets a callback request another icon without changing the list
    // under the loop; that request waits for the next call.
    std::vector<IconRequest> due = std::exchange(requests, {});
    for (const IconRequest& request : due) {
        Handle<InkWidget> image = request.image.Lock();
        if (!image) continue;
        auto known = icons.find(request.record);
        if (known != icons.end()) ShowIcon(*image.Get(), known->second);
        // An unknown record leaves the image as it was, but its controller is still answered, with
        // kUnknownIconTweak.
        Answer(request, *image.Get(), known != icons.end() ? kSuccess : kUnknownIconTweak);
    }
}

void DropIconRequests() {
    requests.clear();
    loaded.clear();
}

void RegisterIconTypes(TypeSystem& types) {
    types.RegisterType(NewTypeObject<EnumType>("inkIconResult", uint8_t{4}), types.NextAsyncTypeId());
    callbackDataClass = RegisterNativeClass<IconCallbackData>(types, "iconAtlasCallbackData", types.GetClass("IScriptable"));
    callbackDataClass->AddProperty("inkIconResult", "loadResult", offsetof(IconCallbackData, loadResult));
    callbackDataClass->AddProperty("whandle:inkImage", "targetWidget", offsetof(IconCallbackData, targetWidget));
    auto* utils = NewTypeObject<AbstractClass>("InkImageUtils", types.GetClass("IScriptable"));
    types.RegisterType(utils, types.NextAsyncTypeId());
    // The function is static and its context goes unused, so the controller to call back comes as
    // the first argument.
    AddNativeFunction(FunctionKind::Static, utils, "RequestSetImage", &RequestSetImage,
                      {"handle:IScriptable", "whandle:inkImage", "String", "CName"}, "");
    AddNativeFunction(FunctionKind::Member, types.GetClass("inkWidget"), "GetDesiredSize", &GetDesiredSize, {}, "Vector2");
}

}  // namespace Engine
