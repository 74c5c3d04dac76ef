#include "plugin/webui/browser/scheme.h"

#include <gtest/gtest.h>

#include <vector>

#include "plugin/webui/browser/interface_test_fixture.h"

namespace {

using WebUI::UiSource;
using WebUI::UiSourceSwitch;

TEST(SchemeUrlTest, InterfaceUrlsMapToPackagePaths) {
    // Query and fragment are cut off and an empty path becomes index.html. A path may have eight
    // segments: a/b/c/d/e/f/g/h.css passes, one folder more is refused. Refusal also covers any
    // ".." segment, even one that would resolve inside the folder, as well as spaces, percent
    // escapes, an extension such as exe, another host and a host in capitals.
    const std::tuple<std::string, bool, std::string> cases[] = {
        {"vantorel://ui/", true, "index.html"},
        {"vantorel://ui/?page=2", true, "index.html"},
        {"vantorel://ui/#top", true, "index.html"},
        {"vantorel://ui/index.html", true, "index.html"},
        {"vantorel://ui/app/main.js?v=3#x", true, "app/main.js"},
        {"vantorel://ui/a/b/c/d/e/f/g/h.css", true, "a/b/c/d/e/f/g/h.css"},
        {"vantorel://ui/a/b/c/d/e/f/g/h/i.css", false, ""},
        {"vantorel://ui/../secret.html", false, ""},
        {"vantorel://ui/a/../index.html", false, ""},
        {"vantorel://ui/my page.html", false, ""},
        {"vantorel://ui/%2e%2e/x.html", false, ""},
        {"vantorel://ui/app.exe", false, ""},
        {"vantorel://UI/index.html", false, ""},
        {"vantorel://hud/index.html", false, ""},
        {"https://example.com/index.html", false, ""},
    };
    for (const auto& [url, ok, path] : cases) {
        // The marker shows that a refused URL leaves the output string untouched, so a caller must
        // go by the return value and not by the string.
        std::string got = "unchanged";
        EXPECT_EQ(UiUrlToPath(url, got), ok) << url;
        EXPECT_EQ(got, ok ? path : "unchanged") << url;
    }
    EXPECT_TRUE(IsUiUrl("vantorel://ui/x"));
    // The prefix is compared case-sensitively, and the slash after the host belongs to it.
    EXPECT_FALSE(IsUiUrl("Vantorel://ui/x"));
    EXPECT_FALSE(IsUiUrl("vantorel://ui"));
    EXPECT_TRUE(IsUiFrameUrl(true, "vantorel://ui/index.html"));
    // Flag and URL must both hold: the right URL with a false flag is refused, and so is a true
    // flag with a foreign URL.
    EXPECT_FALSE(IsUiFrameUrl(false, "vantorel://ui/index.html"));
    EXPECT_FALSE(IsUiFrameUrl(true, "https://ui.example/index.html"));
}

TEST(SchemeMimeTest, TypesFollowTheExtensionInAnyCase) {
    // Only the part after the last dot of the last name counts, without regard to case. In
    // dir.v2/file the dot belongs to the folder, so the file has no extension and gets the
    // octet-stream fallback, as does a name that ends in a dot.
    const std::pair<std::string, std::string> cases[] = {
        {"index.html", "text/html"},     {"a.HTM", "text/html"},           {"s.css", "text/css"},
        {"m.js", "text/javascript"},     {"m.mjs", "text/javascript"},     {"d.json", "application/json"},
        {"i.svg", "image/svg+xml"},      {"img/Logo.PNG", "image/png"},    {"p.jpg", "image/jpeg"},
        {"p.jpeg", "image/jpeg"},        {"p.webp", "image/webp"},         {"p.gif", "image/gif"},
        {"f.ico", "image/x-icon"},       {"f.woff", "font/woff"},          {"f.woff2", "font/woff2"},
        {"f.ttf", "font/ttf"},           {"f.otf", "font/otf"},            {"r.txt", "text/plain"},
        {"s.mp3", "audio/mpeg"},         {"s.ogg", "audio/ogg"},           {"s.wav", "audio/wav"},
        {"v.webm", "video/webm"},        {"archive.zip", "application/octet-stream"},
        {"noextension", "application/octet-stream"}, {"dir.v2/file", "application/octet-stream"},
        {"trailing.", "application/octet-stream"},
    };
    for (const auto& [path, mime] : cases) EXPECT_EQ(MimeForPath(path), mime) << path;
    for (const char* text : {"text/html", "text/plain", "application/json", "image/svg+xml"}) {
        EXPECT_TRUE(IsTextMime(text)) << text;
    }
    // The match needs more than the word "text", and application/javascript is not counted as
    // text; scripts are served as text/javascript instead.
    for (const char* other : {"text", "image/png", "application/javascript", "font/woff2", ""}) {
        EXPECT_FALSE(IsTextMime(other)) << other;
    }
}

struct Reply {
    int status;
    std::string statusText;
    std::string mime;
    std::string charset;
    HeaderMap headers;
    int64_t length;
    std::string body;
};

// Plays the browser's part for one handler and gathers the whole reply. It works only for handlers
// that answer at once, as no callback is passed that could resume a pending Open or Read.
Reply Answer(CefRefPtr<CefResourceHandler> handler) {
    bool handleNow = false;
    // Returning true with handleNow set means the request is dealt with immediately, so the
    // headers can be asked for straight away.
    EXPECT_TRUE(handler->Open(CefRequest::Create(), handleNow, nullptr));
    EXPECT_TRUE(handleNow);
    CefRefPtr<CefResponse> response = CefResponse::Create();
    Reply reply{};
    CefString redirect;
    handler->GetResponseHeaders(response, reply.length, redirect);
    EXPECT_TRUE(redirect.empty());
    reply.status = response->GetStatus();
    reply.statusText = response->GetStatusText().ToString();
    reply.mime = response->GetMimeType().ToString();
    reply.charset = response->GetCharset().ToString();
    response->GetHeaderMap(reply.headers);
    char buffer[4096];
    // Read sets the number of bytes it delivered, and only that many are appended, since the last
    // piece rarely fills the buffer.
    int read = 0;
    while (handler->Read(buffer, sizeof buffer, read, nullptr)) reply.body.append(buffer, read);
    return reply;
}

void ExpectSecurityHeaders(const HeaderMap& headers) {
    // The exact count makes an additional header fail too. ASSERT leaves only this helper, so the
    // calling test carries on with its next case.
    ASSERT_EQ(headers.size(), 3u);
    EXPECT_EQ(headers.find("Content-Security-Policy")->second.ToString(), WebUI::Scheme::kContentSecurityPolicy);
    EXPECT_EQ(headers.find("X-Content-Type-Options")->second.ToString(), "nosniff");
    EXPECT_EQ(headers.find("Cache-Control")->second.ToString(), "no-store");
    // The comparison above uses the constant on both sides and would not notice an edit to the
    // policy. The pinned length does, so a deliberate change of the policy has to update this
    // number.
    EXPECT_EQ(std::string(WebUI::Scheme::kContentSecurityPolicy).size(), 305u);
}

TEST(SchemeHandlerTest, ReadsHandOutTheBodyInPiecesThenEnd) {
    CefRefPtr<WebUI::Scheme::MemoryHandler> handler =
        new WebUI::Scheme::MemoryHandler(200, "text/plain", {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'});
    // Ten bytes through a buffer of four arrive as 4, 4 and 2; the call after that returns false
    // and sets the count to 0.
    std::vector<int> reads;
    char buffer[4];
    int read = -1;
    while (handler->Read(buffer, 4, read, nullptr)) reads.push_back(read);
    EXPECT_EQ(reads, (std::vector<int>{4, 4, 2}));
    EXPECT_EQ(read, 0);
    EXPECT_FALSE(handler->Read(buffer, 0, read, nullptr));
}

class SchemeFactoryTest : public WebUITesting::InterfaceFolders {
protected:
    // Every call builds a new factory, so anything that must last between requests, such as a
    // package marked as failed, has to live outside that object. The log lines of all calls in a
    // test add up in lines_.
    Reply Get(UiSourceSwitch& source, const std::string& url, const std::string& method = "GET") {
        CefRefPtr<WebUI::Scheme::Factory> factory =
            new WebUI::Scheme::Factory(source, [this](const std::string& line) { lines_.push_back(line); });
        CefRefPtr<CefRequest> request = CefRequest::Create();
        request->SetURL(url);
        request->SetMethod(method);
        return Answer(factory->Create(nullptr, nullptr, "vantorel", request));
    }
    std::vector<std::string> lines_;
};

TEST_F(SchemeFactoryTest, AnswersFromTheActiveSourceWithTypesAndHeaders) {
    Write(BuiltInFolder() / "index.html", "<p>home</p>");
    Write(BuiltInFolder() / "icon.svg", "<svg/>");
    Write(BuiltInFolder() / "logo.PNG", "png");
    Write(BuiltInFolder() / "app.js", "x()");
    UiSourceSwitch source(UiSource::BuiltIn(BuiltInFolder()));
    // Text types carry the utf-8 charset and the PNG carries none. The missing style sheet is
    // answered as text/plain, not as text/css, with an empty body and a length of 0.
    const std::tuple<std::string, int, std::string, std::string, std::string> cases[] = {
        {"vantorel://ui/", 200, "text/html", "utf-8", "<p>home</p>"},
        {"vantorel://ui/icon.svg?x#y", 200, "image/svg+xml", "utf-8", "<svg/>"},
        {"vantorel://ui/logo.PNG", 200, "image/png", "", "png"},
        {"vantorel://ui/app.js", 200, "text/javascript", "utf-8", "x()"},
        {"vantorel://ui/missing.css", 404, "text/plain", "utf-8", ""},
    };
    for (const auto& [url, status, mime, charset, body] : cases) {
        Reply reply = Get(source, url);
        EXPECT_EQ(reply.status, status) << url;
        EXPECT_EQ(reply.statusText, status == 200 ? "OK" : "Not Found") << url;
        EXPECT_EQ(reply.mime, mime) << url;
        EXPECT_EQ(reply.charset, charset) << url;
        EXPECT_EQ(reply.body, body) << url;
        EXPECT_EQ(reply.length, static_cast<int64_t>(body.size())) << url;
        ExpectSecurityHeaders(reply.headers);
    }
    // Successful answers log nothing; only the missing file leaves a line.
    EXPECT_EQ(lines_, (std::vector<std::string>{"no file missing.css in the built-in interface"}));
}

TEST_F(SchemeFactoryTest, RefusesOtherMethodsAndPathsWithoutTouchingTheDisk) {
    Write(BuiltInFolder() / "index.html", "home");
    UiSourceSwitch source(UiSource::BuiltIn(BuiltInFolder()));
    // The file exists, so this 404 can come only from the method.
    EXPECT_EQ(Get(source, "vantorel://ui/index.html", "POST").status, 404);
    EXPECT_EQ(Get(source, "vantorel://ui/../index.html").status, 404);
    EXPECT_EQ(Get(source, "vantorel://ui/a%20b.html").status, 404);
    EXPECT_EQ(Get(source, "vantorel://ui/x\ny.html").status, 404);
    // These read "request refused" and not "no file", which tells a rejected request from a failed
    // lookup. The line break in the last URL is written as a backslash and an n, so one request
    // stays one log line.
    EXPECT_EQ(lines_, (std::vector<std::string>{
                          "request refused: vantorel://ui/index.html",
                          "request refused: vantorel://ui/../index.html",
                          "request refused: vantorel://ui/a%20b.html",
                          "request refused: vantorel://ui/x\\ny.html",
                      }));
}

// A link leads nowhere, wherever it stands on the path and wherever it points: even one that stays
// inside the folder is refused, as the folder's own files are reached without one.
TEST_F(SchemeFactoryTest, NoLinkOnThePathLeadsOutOfTheFolder) {
    // The folder stands beside the built-in one, which is what makes the relative targets with
    // "../outside" resolve.
    const std::filesystem::path outside = BuiltInFolder().parent_path() / "outside";
    Write(outside / "passwords.txt", "secret");
    Write(outside / "deeper" / "passwords.txt", "secret");
    Write(BuiltInFolder() / "sub" / "own.txt", "own");
    const std::filesystem::path ui = BuiltInFolder();
    const std::pair<std::filesystem::path, std::filesystem::path> links[] = {
        {ui / "passwords.txt", outside / "passwords.txt"},       // last name, absolute target
        {ui / "relative.txt", "../outside/passwords.txt"},       // last name, relative target
        {ui / "dirlink", outside},                               // middle folder, absolute target
        {ui / "reldir", "../outside"},                           // middle folder, relative target
        {ui / "sub" / "deep", outside / "deeper"},                // a middle folder further down
        {ui / "inside", "sub"},                                  // a folder link that stays inside
    };
    for (const auto& [link, target] : links) std::filesystem::create_symlink(target, link);
    UiSourceSwitch source(UiSource::BuiltIn(BuiltInFolder()));
    // Each path would reach an existing file if links were followed, so a 404 here is due to the
    // link and not to a missing target.
    for (const char* path : {"passwords.txt", "relative.txt", "dirlink/passwords.txt", "reldir/passwords.txt",
                             "dirlink/deeper/passwords.txt", "sub/deep/passwords.txt", "inside/own.txt"}) {
        Reply reply = Get(source, std::string("vantorel://ui/") + path);
        EXPECT_EQ(reply.status, 404) << path;
        EXPECT_EQ(reply.body, "") << path;
    }
    // The same file that was refused as inside/own.txt is served by its direct path.
    EXPECT_EQ(Get(source, "vantorel://ui/sub/own.txt").body, "own");
}

TEST_F(SchemeFactoryTest, AMismatchMarksThePackageFailedAndIsLoggedOnce) {
    AddPackageFile("index.html", "server");
    AddPackageFile("a.css", "a");
    AddPackageFile("b.css", "b");
    // The source is made while the files still have their first content; the writes below then
    // break the match with the manifest.
    UiSource server = ServerSource(4);
    Write(PackageFolder() / "a.css", "changed");
    Write(PackageFolder() / "b.css", "changed");
    UiSourceSwitch source(UiSource::BuiltIn(BuiltInFolder()));
    source.SetWanted(server, 1.0);
    source.Commit(1.0);

    EXPECT_EQ(Get(source, "vantorel://ui/a.css").status, 404);
    EXPECT_EQ(Get(source, "vantorel://ui/b.css").status, 404);
    // The failure changes only the wanted source. Until another Commit the server package stays
    // active, so its unchanged files are still served.
    Reply page = Get(source, "vantorel://ui/index.html");
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.body, "server");
    // Two files mismatch, yet only the first is logged.
    EXPECT_EQ(lines_, (std::vector<std::string>{"file a.css of the server package version 4 does not match its "
                                                "manifest, the built-in interface will be loaded"}));
    EXPECT_EQ(source.Wanted().kind, Vantorel::Packages::PackageSource::BuiltIn);
}

TEST(SchemeGuardTest, CancelsEveryRequestOutsideTheInterface) {
    std::vector<std::string> lines;
    CefRefPtr<WebUI::Scheme::RequestGuard> guard =
        new WebUI::Scheme::RequestGuard([&](const std::string& line) { lines.push_back(line); });
    auto load = [&](const std::string& url) {
        CefRefPtr<CefRequest> request = CefRequest::Create();
        request->SetURL(url);
        return guard->OnBeforeResourceLoad(nullptr, nullptr, request, nullptr);
    };
    EXPECT_EQ(load("vantorel://ui/index.html"), RV_CONTINUE);
    EXPECT_EQ(load("https://example.com/a.png"), RV_CANCEL);
    // The URL has 22 + 300 = 322 characters, of which the log keeps the first 200, not counting
    // its own prefix. Data URLs are blocked like any other foreign address.
    std::string longUrl = "data:image/png;base64," + std::string(300, 'A');
    EXPECT_EQ(load(longUrl), RV_CANCEL);
    // The allowed request adds no line, and the assertion protects the indexing below.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "request blocked: https://example.com/a.png");
    EXPECT_EQ(lines[1], "request blocked: " + longUrl.substr(0, 200));
}

}  // namespace
