/*
 * Keeps a list of the Java operations the engine asks for instead of performing them. New,
 * CallStatic and CurrentActivity draw a fresh id, log a step with it as the result and hand back a
 * JavaRef; Call and GetStaticString log a step without a result id. The list and the id counter
 * sit in one State held by the current Services. Steps and StepsJson read the list back, and Reset
 * empties it.
 */
#include "engine/platform/android_bridge.h"

#include <map>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/services.h"

namespace eng {
namespace {

struct State {
    std::vector<AndroidBridge::Step> steps;
    // Starts at 1 because an id of 0 means "none" in JavaRef and Step.
    int nextId = 1;
};

}  // namespace

struct store::AndroidBridge : State {};
store::AndroidBridge& Services::androidBridge() {
    return Made(own_.androidBridge);
}

namespace {
State& S() {
    return Services::Current().androidBridge();
}

// The reference points into the steps vector, so callers fill in the rest of the step at once: the
// next Record may reallocate the vector and leave it dangling.
AndroidBridge::Step& Record(std::string op, std::string className) {
    AndroidBridge::Step step;
    step.op = std::move(op);
    step.className = std::move(className);
    S().steps.push_back(std::move(step));
    return S().steps.back();
}

JavaRef Make(std::string className) {
    return JavaRef{S().nextId++, std::move(className)};
}

// The values Android gives these constants.
const std::map<std::pair<std::string, std::string>, std::string>& KnownStatics() {
    static const std::map<std::pair<std::string, std::string>, std::string> known = {
        {{"android.content.Intent", "ACTION_SEND"}, "android.intent.action.SEND"},
        {{"android.content.Intent", "EXTRA_STREAM"}, "android.intent.extra.STREAM"},
        {{"android.content.Intent", "EXTRA_TEXT"}, "android.intent.extra.TEXT"},
        {{"android.content.Intent", "EXTRA_SUBJECT"}, "android.intent.extra.SUBJECT"},
        {{"android.content.Intent", "FLAG_GRANT_READ_URI_PERMISSION"}, "1"},
    };
    return known;
}

}  // namespace

JavaRef AndroidBridge::New(std::string_view className) {
    JavaRef ref = Make(std::string(className));
    Record("new", ref.className).result = ref.id;
    return ref;
}

std::string AndroidBridge::GetStaticString(std::string_view className, std::string_view field) {
    auto& known = KnownStatics();
    auto it = known.find({std::string(className), std::string(field)});
    std::string value = it == known.end() ? std::string() : it->second;
    if (it == known.end())
        Log::Warn("ANDROID",
                  "no static field " + std::string(className) + "." + std::string(field));
    // An unknown field is recorded too, with an empty value, so the miss shows in the record as
    // well as in the log.
    AndroidBridge::Step& step = Record("static", std::string(className));
    step.member = std::string(field);
    step.value = value;
    return value;
}

JavaRef AndroidBridge::CallStatic(std::string_view className, std::string_view method,
                                  std::vector<std::string> args, std::string_view resultClass) {
    // On a fresh state, New followed by CallStatic gives ids 1 and 2, and an argument naming the
    // first object reads "@1".
    JavaRef ref = Make(std::string(resultClass));
    AndroidBridge::Step& step = Record("callStatic", std::string(className));
    step.member = std::string(method);
    step.args = std::move(args);
    step.result = ref.id;
    return ref;
}

void AndroidBridge::Call(const JavaRef& object, std::string_view method,
                         std::vector<std::string> args) {
    AndroidBridge::Step& step = Record("call", object.className);
    step.object = object.id;
    step.member = std::string(method);
    step.args = std::move(args);
}

JavaRef AndroidBridge::CurrentActivity() {
    JavaRef ref = Make("android.app.Activity");
    Record("activity", ref.className).result = ref.id;
    return ref;
}

const std::vector<AndroidBridge::Step>& AndroidBridge::Steps() {
    return S().steps;
}

nlohmann::json AndroidBridge::StepsJson() {
    nlohmann::json out = nlohmann::json::array();
    for (const Step& s : S().steps) {
        nlohmann::json j = {{"op", s.op}, {"class", s.className}};
        // Zero ids and empty members are left out, but "args" is written for both kinds of call
        // even when the list is empty.
        if (s.object) j["object"] = s.object;
        if (!s.member.empty()) j["member"] = s.member;
        if (s.op == "call" || s.op == "callStatic") j["args"] = s.args;
        if (s.op == "static") j["value"] = s.value;
        if (s.result) j["result"] = s.result;
        out.push_back(std::move(j));
    }
    return out;
}

void AndroidBridge::Reset() {
    // Ids restart at 1, so a JavaRef kept from before may share its id with a new object.
    S() = State{};
}

}  // namespace eng
