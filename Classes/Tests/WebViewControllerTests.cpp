#include <gtest/gtest.h>
#include "Classes/WebViewController.h"

namespace
{
int g_Resumes = 0;

TEST(WebViewPage, APageThatFailsShowsTheErrorAndCloseResumes)
{
    g_Resumes = 0;
    WebViewController::SetResumeHandler([] { ++g_Resumes; });
    WebViewController page;
    EXPECT_FALSE(page.IsShown());
    page.Load("https://example.invalid/");
    EXPECT_TRUE(page.IsShown());
    EXPECT_TRUE(page.IsStatusBarShown());
    EXPECT_EQ(page.GetRequestedAddress(), "https://example.invalid/");
    EXPECT_EQ(page.GetShownHTML(),
        "<html><center><font size=+5 color='red'>An error occurred:<br>pages cannot be loaded on this device</font></center></html>");
    page.WebViewDidFailLoad("offline");
    EXPECT_NE(page.GetShownHTML().find("<br>offline</font>"), std::string::npos);
    page.Action();
    EXPECT_FALSE(page.IsShown());
    EXPECT_FALSE(page.IsStatusBarShown());
    EXPECT_EQ(g_Resumes, 1);
    // Closing resumes even when nothing was paused or shown.
    page.Action();
    EXPECT_EQ(g_Resumes, 2);
    EXPECT_EQ(WebViewController::GetWebViewFrame().height, 432);
    EXPECT_EQ(WebViewController::GetCloseButtonFrame().y, 448);
    EXPECT_STREQ(WebViewController::GetCloseButtonTitle(), "Close");
    WebViewController::SetResumeHandler(nullptr);
}
} // namespace
