/*
 * Checks how the answer to a device request changes the authorized mask, and how often the
 * requester's completion runs. Two of the tests empty the mask with Reset first, so a bit seen
 * afterwards can only come from a reply. Completions count into a local int passed as the context
 * pointer.
 */
#include <gtest/gtest.h>
#include "Platform/Host/UserAuthorization.h"

namespace
{
void CountCompletion(void* context) { ++*static_cast<int*>(context); }

TEST(UserAuthorization, StartsWithBothDevicesAllowedAndNothingPending)
{
    UserAuthorizationManager manager;
    EXPECT_EQ(manager.GetAuthorizedMask(), 3u);
    EXPECT_EQ(manager.GetPendingRequestMask(), 0u);
    EXPECT_TRUE(manager.IsAuthorized(kUserAuthorizationWebCam | kUserAuthorizationMicrophone));
    // An answer with nothing pending changes nothing.
    manager.ReplyToRequest(0);
    EXPECT_EQ(manager.GetAuthorizedMask(), 3u);
}

TEST(UserAuthorization, OnlyAReplyOfOneAllowsThePendingDevices)
{
    struct Case
    {
        int reply;
        uint32_t authorizedAfter;
    };
    // 2 and -1 would pass a plain nonzero test; both must leave the mask at 0, as a reply of 0
    // does.
    const Case cases[] = {{1, 1u}, {0, 0u}, {2, 0u}, {-1, 0u}};
    for (const Case& c : cases)
    {
        UserAuthorizationManager manager;
        manager.Reset(0);
        int completions = 0;
        manager.Request(kUserAuthorizationWebCam, &CountCompletion, &completions);
        EXPECT_EQ(manager.GetPendingRequestMask(), 1u);
        manager.ReplyToRequest(c.reply);
        EXPECT_EQ(manager.GetAuthorizedMask(), c.authorizedAfter) << "reply " << c.reply;
        EXPECT_EQ(manager.GetPendingRequestMask(), 0u);
        EXPECT_EQ(completions, 1);
        // The completion ran once and was forgotten.
        manager.ReplyToRequest(1);
        EXPECT_EQ(completions, 1);
    }
}

TEST(UserAuthorization, ANewRequestRefusesTheOneStillWaiting)
{
    UserAuthorizationManager manager;
    manager.Reset(0);
    int first = 0;
    int second = 0;
    manager.Request(kUserAuthorizationWebCam, &CountCompletion, &first);
    manager.Request(kUserAuthorizationMicrophone, &CountCompletion, &second);
    // The second Request alone completed the first one, before any reply came.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(manager.GetAuthorizedMask(), 0u);
    manager.ReplyToRequest(1);
    EXPECT_EQ(second, 1);
    // 2 and not 3: the reply reaches the microphone only, as the webcam's request had already
    // ended.
    EXPECT_EQ(manager.GetAuthorizedMask(), 2u);
}
} // namespace
