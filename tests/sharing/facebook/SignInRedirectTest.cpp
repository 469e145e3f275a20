/*
 * Feeds addresses a browser view may land on to SignInRedirect::Read and checks what it takes from
 * them. Each table row gives an address, whether it counts as the success page, and the token or
 * refusal reason expected.
 */
#include <gtest/gtest.h>

#include "sharing/facebook/SignInRedirect.h"
#include "support/CaseName.h"
#include "support/QtPrinters.h"

namespace {

const QString SuccessPage = QStringLiteral("https://www.facebook.com/connect/login_success.html");

struct RedirectCase
{
    const char* name;
    QString address;
    bool isSuccessPage;
    QString token;
    QString errorReason;
};

// TEST_P needs a fixture class of its own, derived from TestWithParam, even if it adds nothing.
class SignInRedirectTest : public ::testing::TestWithParam<RedirectCase>
{
};

TEST_P(SignInRedirectTest, ReadsTokenOrReason)
{
    const RedirectCase& row = GetParam();
    // A token or reason counts only on the success page: for other addresses both stay empty,
    // whatever follows the # sign.
    const SignInRedirect redirect = SignInRedirect::Read(row.address, SuccessPage);
    EXPECT_EQ(redirect.isSuccessPage, row.isSuccessPage);
    EXPECT_EQ(redirect.token, row.token);
    EXPECT_EQ(redirect.errorReason, row.errorReason);
}

// Pairs are read from the query and from the fragment alike. The last of several tokens wins, and
// "abc=def" yields none because of its second equals sign. Scheme, letter case and the start of
// the address must all match the success page.
INSTANTIATE_TEST_SUITE_P(
    Table, SignInRedirectTest,
    ::testing::Values(
        RedirectCase{"token_in_fragment", SuccessPage + "#access_token=AAA111&expires_in=0", true, "AAA111", ""},
        RedirectCase{"token_after_query", SuccessPage + "?x=1&access_token=BBB", true, "BBB", ""},
        RedirectCase{"later_token_wins", SuccessPage + "#access_token=one&access_token=two", true, "two", ""},
        RedirectCase{"token_with_second_equals_sign", SuccessPage + "#access_token=abc=def", true, "", ""},
        RedirectCase{"refusal_with_reason",
                     SuccessPage + "?error_reason=user_denied&error=access_denied", true, "", "user_denied"},
        RedirectCase{"success_page_without_either", SuccessPage, true, "", ""},
        RedirectCase{"other_page", "https://www.facebook.com/login.php#access_token=stolen", false, "", ""},
        RedirectCase{"other_letter_case",
                     "https://www.facebook.com/connect/LOGIN_success.html#access_token=x", false, "", ""},
        RedirectCase{"unencrypted_copy_of_the_page",
                     "http://www.facebook.com/connect/login_success.html#access_token=x", false, "", ""},
        RedirectCase{"page_inside_another_address",
                     "https://evil.example/?" + SuccessPage + "#access_token=x", false, "", ""}),
    CaseName());

} // namespace
