/*
 * Starts one desktop for the whole process, kept in function statics, and gives each test its own
 * client connection to it.
 */
#include "tests/support/x_session_test.h"

namespace {

// Monitors compare in order, so the same ones listed differently count as another desktop.
bool SameDesktop(const XSessionOptions& a, const XSessionOptions& b) {
    return a.width == b.width && a.height == b.height && a.windowManager == b.windowManager && a.dpi == b.dpi &&
           a.monitors == b.monitors;
}

}  // namespace

void XSessionTest::StartSession(const XSessionOptions& options) {
    static std::unique_ptr<XSession> processSession;
    static XSessionOptions processOptions;
    if (!processSession) {
        processSession = XSession::Start(options);
        ASSERT_TRUE(processSession) << XSession::LastError();
        // Reached only after a successful start; after a failed one processSession is null and the
        // next test tries again.
        processOptions = options;
    } else if (!SameDesktop(options, processOptions)) {
        GTEST_SKIP() << "needs a desktop of its own: run it in a process of its own";
    }
    session = processSession.get();
    client = XClient::Connect(session->Display());
    ASSERT_TRUE(client);
}
