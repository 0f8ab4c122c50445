// The media information rules on scripted filters: which fields make lines, in which order,
// and which title becomes the caption. FFmpeg never reports an empty tag, so the end-to-end
// runs cannot reach the empty-title, empty-string and failing-getter rules.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/media_information.h"
#include "app/queue_arguments.h"
#include "app/player_state.h"
#include "platform/dshow/errors.h"
#include "platform/dshow/graph.h"
#include "platform/dshow/media_content.h"
#include "platform/win32/base/styles.h"
#include "platform/win32/classes/window.h"
#include "platform/win32/process/entry.h"
#include "tests/support/x_session.h"

namespace {

// A getter that fails, and one that succeeds with a null string.
const char16_t* const kFails = nullptr;
// Recognised by its address, not its text, so a case has to pass this array itself.
const char16_t kNullString[] = u"<null>";

// The thirteen getters' answers, in the interface's order.
using Answers = std::array<const char16_t*, 13>;

// The base for every case: a getter that a case does not name fails and so should add no line.
Answers AllFail() {
    Answers answers;
    answers.fill(kFails);
    return answers;
}

// Each pair is a getter's index and its answer, so a case can list its fields in any order; the
// slot decides which getter gives the answer.
Answers With(std::vector<std::pair<int, const char16_t*>> fields) {
    Answers answers = AllFail();
    for (const auto& [index, value] : fields) answers[static_cast<size_t>(index)] = value;
    return answers;
}

// The values are indices into Answers and must match the numbers that the getters below pass to
// Answer. 6 to 11 have no name here, so kMoreInfoText is set to 12 by hand.
enum Field { kAuthor, kTitle, kRating, kDescription, kCopyright, kBaseUrl, kMoreInfoText = 12 };

// References are counted but nothing is deleted at zero, because the owning filter holds the
// object. The count starts at 0, so balanced use brings it back to 0.
class ScriptedContent final : public IAMMediaContent {
public:
    explicit ScriptedContent(const Answers& answers) : answers(answers) {}
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; }
    HRESULT get_AuthorName(BSTR* text) override { return Answer(0, text); }
    HRESULT get_Title(BSTR* text) override { return Answer(1, text); }
    HRESULT get_Rating(BSTR* text) override { return Answer(2, text); }
    HRESULT get_Description(BSTR* text) override { return Answer(3, text); }
    HRESULT get_Copyright(BSTR* text) override { return Answer(4, text); }
    HRESULT get_BaseURL(BSTR* text) override { return Answer(5, text); }
    HRESULT get_LogoURL(BSTR* text) override { return Answer(6, text); }
    HRESULT get_LogoIconURL(BSTR* text) override { return Answer(7, text); }
    HRESULT get_WatermarkURL(BSTR* text) override { return Answer(8, text); }
    HRESULT get_MoreInfoURL(BSTR* text) override { return Answer(9, text); }
    HRESULT get_MoreInfoBannerImage(BSTR* text) override { return Answer(10, text); }
    HRESULT get_MoreInfoBannerURL(BSTR* text) override { return Answer(11, text); }
    HRESULT get_MoreInfoText(BSTR* text) override { return Answer(12, text); }

    ULONG references = 0;

private:
    // Gives one of three outcomes: a failure that leaves `text` alone, success with a null string,
    // or success with a newly allocated string that the caller has to free.
    HRESULT Answer(size_t index, BSTR* text) {
        const char16_t* answer = answers[index];
        if (answer == kFails) return E_FAIL;
        *text = answer == kNullString ? nullptr : SysAllocString(answer);
        return S_OK;
    }

    Answers answers;
};

// A filter that is nothing but, when given answers, a media-content source.
class ScriptedFilter final : public IBaseFilter {
public:
    // Without answers `content` stays null, and the filter then refuses the media content
    // interface like any other.
    ScriptedFilter() = default;
    explicit ScriptedFilter(const Answers& answers) : content(std::make_unique<ScriptedContent>(answers)) {}
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (iid != IID_IAMMediaContent || !content) return E_NOINTERFACE;
        *object = static_cast<IAMMediaContent*>(content.get());
        // The reference is counted on the content object, not on the filter, so the test can check
        // separately that each of the two is released.
        content->AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; }
    HRESULT GetClassID(CLSID*) override { return E_NOTIMPL; }
    HRESULT Stop() override { return E_NOTIMPL; }
    HRESULT Pause() override { return E_NOTIMPL; }
    HRESULT Run(REFERENCE_TIME) override { return E_NOTIMPL; }
    HRESULT GetState(DWORD, FILTER_STATE*) override { return E_NOTIMPL; }
    HRESULT SetSyncSource(IReferenceClock*) override { return E_NOTIMPL; }
    HRESULT GetSyncSource(IReferenceClock**) override { return E_NOTIMPL; }
    HRESULT EnumPins(IEnumPins**) override { return E_NOTIMPL; }
    HRESULT FindPin(LPCWSTR, IPin**) override { return E_NOTIMPL; }
    HRESULT QueryFilterInfo(FILTER_INFO*) override { return E_NOTIMPL; }
    HRESULT JoinFilterGraph(IFilterGraph*, LPCWSTR) override { return E_NOTIMPL; }
    HRESULT QueryVendorInfo(LPWSTR*) override { return E_NOTIMPL; }

    std::unique_ptr<ScriptedContent> content;
    ULONG references = 0;
};

// Walks the list once: there is no working Reset, so each case needs a new enumerator.
class ScriptedFilters final : public IEnumFilters {
public:
    explicit ScriptedFilters(std::vector<ScriptedFilter*> filters) : filters(std::move(filters)) {}
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; }
    // Hands out one filter per call, however many are asked for, and does not fill in the fetched
    // count. The caller owns a reference to each filter it gets and must release it.
    HRESULT Next(ULONG, IBaseFilter** filter, ULONG*) override {
        // S_FALSE is a success code in COM, so a caller has to compare with S_OK to notice the
        // end.
        if (next == filters.size()) return S_FALSE;
        *filter = filters[next++];
        (*filter)->AddRef();
        return S_OK;
    }
    HRESULT Reset() override { return E_NOTIMPL; }

    ULONG references = 0;

private:
    std::vector<ScriptedFilter*> filters;
    size_t next = 0;
};

// A graph that only lists its filters.
class ScriptedGraph final : public IGraphBuilder {
public:
    explicit ScriptedGraph(ScriptedFilters* filters) : filters(filters) {}
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    // The graph lives on the test's stack and its count is not checked, so constants will do.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT AddFilter(IBaseFilter*, LPCWSTR) override { return E_NOTIMPL; }
    HRESULT RemoveFilter(IBaseFilter*) override { return E_NOTIMPL; }
    // Every call returns the same enumerator with its position kept, so a second listing would
    // begin where the first stopped.
    HRESULT EnumFilters(IEnumFilters** list) override {
        *list = filters;
        filters->AddRef();
        return S_OK;
    }
    HRESULT FindFilterByName(LPCWSTR, IBaseFilter**) override { return E_NOTIMPL; }
    HRESULT ConnectDirect(IPin*, IPin*, const AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
    HRESULT Reconnect(IPin*) override { return E_NOTIMPL; }
    HRESULT Render(IPin*) override { return E_NOTIMPL; }
    HRESULT RenderFile(LPCWSTR, LPCWSTR) override { return E_NOTIMPL; }

private:
    ScriptedFilters* filters;
};

// The unique_ptr members make a case movable but not copyable, which is why Cases() adds the
// filters after each push_back and not in the braces.
struct InformationCase {
    const char* name;
    std::vector<std::unique_ptr<Answers>> filters;  // null: a filter without media content
    std::u16string fieldLines;                      // the text before the path line
    std::u16string caption;
};

std::unique_ptr<Answers> Content(const Answers& answers) { return std::make_unique<Answers>(answers); }

std::vector<InformationCase> Cases() {
    std::vector<InformationCase> cases;
    cases.push_back({"no filter reports media content", {}, u"", u"file.ogg"});
    cases.back().filters.push_back(nullptr);
    cases.push_back({"every getter fails", {}, u"", u"file.ogg"});
    cases.back().filters.push_back(Content(AllFail()));
    // The line is written because the getter succeeded, while the caption needs a title with text
    // in it.
    cases.push_back({"an empty title makes a line but not the caption", {}, u"Title:\r\n", u"file.ogg"});
    cases.back().filters.push_back(Content(With({{kTitle, u""}})));
    // A null string counts as an empty one as long as the getter succeeds. The line break inside
    // the third value is expected to come through unchanged.
    cases.push_back({"empty and null strings make bare labels; failing getters nothing", {},
                     u"AuthorName:\r\nRating:\r\nMoreInfoText:Line one\r\nline two\r\n", u"file.ogg"});
    cases.back().filters.push_back(Content(With({{kAuthor, u""}, {kRating, kNullString}, {kMoreInfoText, u"Line one\r\nline two"}})));
    cases.push_back({"two filters: grouped in table order, the last non-empty title names the window", {},
                     u"AuthorName:Someone\r\nTitle:First\r\nCopyright:Nobody\r\nTitle:Second\r\nBaseURL:x\r\nTitle:\r\n",
                     u"Second"});
    cases.back().filters.push_back(Content(With({{kCopyright, u"Nobody"}, {kTitle, u"First"}, {kAuthor, u"Someone"}})));
    cases.back().filters.push_back(nullptr);
    cases.back().filters.push_back(Content(With({{kBaseUrl, u"x"}, {kTitle, u"Second"}, {kDescription, kFails}})));
    cases.back().filters.push_back(Content(With({{kTitle, u""}})));
    return cases;
}

std::u16string TextOf(HWND window) {
    std::u16string text(256, u'\0');
    // GetWindowTextW returns the length without the terminator, so the resize drops the unused
    // rest. Text beyond 255 characters would be cut, which is more than these cases need.
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

TEST(MediaInformation, FieldLinesFollowTheGettersPerFilterThenThePathAndTheLastTitleNamesTheWindow) {
    // The windows below are real ones, so the session has to be running and set as the default
    // display before the first is created.
    const std::unique_ptr<XSession> session = XSession::Start();
    ASSERT_TRUE(session) << XSession::LastError();
    session->UseAsDefaultDisplay();
    // Supplies the path that the expected text of every case ends with.
    SplitCommandLine(u"lumora /music/file.ogg", &player.argList);
    ASSERT_TRUE(FillQueue(player.argList, &player.queue));
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = u"InformationTest";
    ASSERT_NE(RegisterClassExW(&windowClass), 0);
    for (const InformationCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        // A new window per case starts with the caption "file.ogg", so a title set by one case
        // cannot pass for the result of the next.
        const HWND window = CreateWindowExW(0, u"InformationTest", u"file.ogg", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200,
                                            nullptr, nullptr, windowClass.hInstance, nullptr);
        ASSERT_NE(window, nullptr);
        player.infoEdit = CreateWindowExW(0, u"EDIT", u"", WS_CHILD | ES_MULTILINE | ES_READONLY, 0, 0, 100, 50, window,
                                          nullptr, windowClass.hInstance, nullptr);
        std::vector<std::unique_ptr<ScriptedFilter>> filters;
        // `filters` owns the objects and `listed` only points at them, so `filters` has to outlive
        // the enumerator and the graph.
        std::vector<ScriptedFilter*> listed;
        for (const auto& answers : c.filters) {
            filters.push_back(answers ? std::make_unique<ScriptedFilter>(*answers) : std::make_unique<ScriptedFilter>());
            listed.push_back(filters.back().get());
        }
        ScriptedFilters enumerator(listed);
        ScriptedGraph graph(&enumerator);
        player.graph = &graph;
        ShowMediaInformation(window);
        // The graph is local to this pass of the loop, so the global pointer is cleared before it
        // goes out of scope.
        player.graph = nullptr;
        const std::u16string expected = c.fieldLines + u"FilePath:/music/file.ogg";
        EXPECT_EQ(TextOf(player.infoEdit), expected);
        EXPECT_EQ(TextOf(window), c.caption);
        // The counts are unsigned, so one release too many would wrap round to a huge value and
        // fail here just as a missing release does.
        EXPECT_EQ(enumerator.references, 0u) << "the enumerator is released";
        for (const auto& filter : filters) {
            EXPECT_EQ(filter->references, 0u) << "each filter is released";
            if (filter->content) {
                EXPECT_EQ(filter->content->references, 0u) << "each content interface is released";
            }
        }
        DestroyWindow(window);
    }
}

}  // namespace
