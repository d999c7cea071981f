/*
 * Exercises what stands between a LAN caller and a password check: the form and hash of the
 * password, its extraction from an Authorization header, and the limiter that decides whether an
 * attempt may begin. An attempt counts from begin_attempt on and stays a failure unless
 * succeeded() is called before it is let go. Most limiter tests pass invented time points, so
 * windows and lockouts elapse without sleeping. The burst test alone uses threads and the real
 * clock.
 */
#include <gtest/gtest.h>
#include <sodium.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>
#include <variant>
#include <vector>

#include "companion/credentials.h"
#include "companion/lan_password.h"
#include "companion/rate_limiter.h"

namespace orvanta::daemon::companion {
namespace {

// Builds the header value a client would send for "user:password".
std::string basic(const std::string& user_and_password) {
  std::string out(sodium_base64_ENCODED_LEN(user_and_password.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(user_and_password.data()),
                    user_and_password.size(), sodium_base64_VARIANT_ORIGINAL);
  // The libsodium length includes a closing NUL. For "u:p" the buffer has 5 bytes and the text 4,
  // so the string is cut back to the text.
  out.resize(std::strlen(out.c_str()));
  return "Basic " + out;
}

TEST(LanPassword, Form) {
  struct Case {
    std::string password;
    bool ok;
  };
  // Lengths 8 and 128 pass while 7 and 129 fail. The tab and the accented password are 9 and 11
  // bytes long, so it is their characters that get them refused, not their length.
  const Case cases[] = {
      {"12345678", true},
      {"1234567", false},
      {std::string(128, 'a'), true},
      {std::string(129, 'a'), false},
      {"with spaces ~!", true},
      {"tab\there1", false},
      {"caf\xc3\xa9-latte", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(check_password_form(c.password).ok(), c.ok) << c.password;
}

TEST(LanPassword, HashIsArgon2idAndVerifies) {
  auto hash = hash_password("correct horse");
  ASSERT_TRUE(hash) << hash.error();
  // rfind with position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(hash->rfind("$argon2id$", 0), 0u) << *hash;
  EXPECT_EQ(hash->find("correct horse"), std::string::npos);
  EXPECT_TRUE(password_matches(*hash, "correct horse"));
  EXPECT_FALSE(password_matches(*hash, "correct horsE"));
  EXPECT_FALSE(password_matches(*hash, ""));
  // An empty stored hash must match no password.
  EXPECT_FALSE(password_matches("", "correct horse"));
  EXPECT_NE(*hash_password("correct horse"), *hash);  // salted
}

TEST(LanCredentials, BasicAndBearer) {
  EXPECT_EQ(offered_password(basic("companion:s3cret pass")), "s3cret pass");
  // The split is at the first colon, so the user may be empty and the password may contain colons
  // of its own.
  EXPECT_EQ(offered_password(basic(":pw:with:colons")), "pw:with:colons");
  // substr(6) removes "Basic ", so the same credentials are tried with the scheme in lower case.
  EXPECT_EQ(offered_password("basic " + basic("u:p").substr(6)), "p");
  EXPECT_EQ(offered_password("Bearer tok en"), "tok en");
  // Spaces around a token are dropped, while the one inside "tok en" above is kept.
  EXPECT_EQ(offered_password("bearer  abc "), "abc");
  EXPECT_FALSE(offered_password(""));
  EXPECT_FALSE(offered_password("Bearer "));
  EXPECT_FALSE(offered_password("Basic !!!notbase64"));
  EXPECT_FALSE(offered_password(basic("no-colon")));
  EXPECT_FALSE(offered_password("Digest abc"));
}

// A failed attempt: begun (and so counted) and let go without a success.
void fail(RateLimiter& limiter, const std::string& address, RateLimiter::Clock::time_point at) {
  // The Attempt lives in a temporary that dies at the end of this statement, and that is what lets
  // it go. A failed ASSERT here leaves this helper only, not the test that called it.
  ASSERT_TRUE(std::holds_alternative<RateLimiter::Attempt>(limiter.begin_attempt(address, at)));
}

TEST(RateLimiter, LocksOutAfterRepeatedFailuresPerAddress) {
  RateLimiter limiter;
  const auto t0 = RateLimiter::Clock::time_point{} + std::chrono::hours(1);
  // One failure short of the limit, a second apart: none of them may lock the address out.
  for (int i = 0; i < RateLimiter::kMaxFailures - 1; ++i) {
    fail(limiter, "10.0.0.1", t0 + std::chrono::seconds(i));
    EXPECT_FALSE(limiter.retry_after("10.0.0.1", t0 + std::chrono::seconds(i)));
  }
  fail(limiter, "10.0.0.1", t0 + std::chrono::seconds(10));
  const auto wait = limiter.retry_after("10.0.0.1", t0 + std::chrono::seconds(10));
  ASSERT_TRUE(wait);
  // The lockout runs from the last failure, at t0 + 10 s, and is still whole at that moment. At t0
  // + 40 s, below, 30 s of it are gone.
  EXPECT_EQ(*wait, RateLimiter::kLockout.count());
  EXPECT_EQ(*limiter.retry_after("10.0.0.1", t0 + std::chrono::seconds(40)), RateLimiter::kLockout.count() - 30);
  const auto refused = limiter.begin_attempt("10.0.0.1", t0 + std::chrono::seconds(40));
  // A refusal carries the seconds left to wait, the same number retry_after gives.
  ASSERT_TRUE(std::holds_alternative<long long>(refused));
  EXPECT_EQ(std::get<long long>(refused), RateLimiter::kLockout.count() - 30);
  EXPECT_FALSE(limiter.retry_after("10.0.0.2", t0 + std::chrono::seconds(10)));
  // At the exact end of the lockout the address is free again.
  EXPECT_FALSE(limiter.retry_after("10.0.0.1", t0 + std::chrono::seconds(10) + RateLimiter::kLockout));
}

TEST(RateLimiter, SlowFailuresAndSuccessesDoNotAddUp) {
  RateLimiter limiter;
  const auto t0 = RateLimiter::Clock::time_point{} + std::chrono::hours(1);
  // Failures two steps apart lie kWindow + 1 s apart, so no window holds three. If the window were
  // 60 s they would fall at 0, 30, 61, 91 seconds and so on.
  for (int i = 0; i < 10; ++i) fail(limiter, "a", t0 + i * (RateLimiter::kWindow + std::chrono::seconds(1)) / 2);
  // Ten failures, but never five inside one window... at two per window at most.
  for (int i = 0; i < 10; ++i) {
    EXPECT_FALSE(limiter.retry_after("a", t0 + i * (RateLimiter::kWindow + std::chrono::seconds(1)) / 2));
  }
  for (int i = 0; i < RateLimiter::kMaxFailures - 1; ++i) fail(limiter, "b", t0);
  // The right password on what would have been the fifth failure clears the record.
  std::get<RateLimiter::Attempt>(limiter.begin_attempt("b", t0)).succeeded();
  // After the success this failure counts as the first. Had the earlier ones been kept it would
  // reach the limit and lock "b" out.
  fail(limiter, "b", t0);
  EXPECT_FALSE(limiter.retry_after("b", t0));
}

TEST(RateLimiter, ManyAddressesShareOneLimitThatAProvenAddressIsNotHeldTo) {
  RateLimiter limiter;
  const auto t0 = RateLimiter::Clock::time_point{} + std::chrono::hours(1);
  // This success makes the address proven, but the check itself began unproven and so takes one
  // place in the shared limit.
  std::get<RateLimiter::Attempt>(limiter.begin_attempt("10.9.0.1", t0)).succeeded();
  // One guess each from many addresses: none reaches its own limit, together they reach the shared one.
  const auto guesser = [](std::size_t i) { return "10.8." + std::to_string(i / 250) + "." + std::to_string(i % 250); };
  // Starting at 1 gives kMaxUnprovenChecks - 1 guesses. With the check at t0 they fill the shared
  // limit exactly, and guesser(0) stays unused for the refusal below.
  for (std::size_t i = 1; i < RateLimiter::kMaxUnprovenChecks; ++i) {
    fail(limiter, guesser(i), t0 + std::chrono::seconds(1));
  }
  const auto later = t0 + std::chrono::seconds(20);
  const auto refused = limiter.begin_attempt(guesser(0), later);
  ASSERT_TRUE(std::holds_alternative<long long>(refused));
  // The oldest counted check is the one at t0, now 20 s old. Counting from the guesses at t0 + 1 s
  // would give kWindow - 19 instead.
  EXPECT_EQ(std::get<long long>(refused), RateLimiter::kWindow.count() - 20) << "until the first of them is a window old";
  EXPECT_TRUE(limiter.shared_retry_after(guesser(0), later));
  EXPECT_FALSE(limiter.retry_after(guesser(0), later)) << "its own record is clean";
  // The address that gave the right password is still checked, and a refused one left no record.
  EXPECT_FALSE(limiter.shared_retry_after("10.9.0.1", later));
  EXPECT_TRUE(std::holds_alternative<RateLimiter::Attempt>(limiter.begin_attempt("10.9.0.1", later)));
  // Once the window has passed the first guesses, new addresses are checked again.
  const auto after_window = t0 + RateLimiter::kWindow + std::chrono::seconds(1);
  // By now the check at t0 is a second over a window old, and the guesses that followed it are
  // exactly a window old.
  EXPECT_TRUE(std::holds_alternative<RateLimiter::Attempt>(limiter.begin_attempt(guesser(0), after_window)));
  // Trust in a proven address lapses.
  const auto long_after = t0 + RateLimiter::kProvenFor + std::chrono::seconds(1);
  // This loop runs the full count, since no earlier check is left to fill a place. The offset of
  // 2000 gives addresses not used before, so none meets a limit of its own.
  for (std::size_t i = 0; i < RateLimiter::kMaxUnprovenChecks; ++i) {
    fail(limiter, guesser(2000 + i), long_after);
  }
  EXPECT_TRUE(std::holds_alternative<long long>(limiter.begin_attempt("10.9.0.1", long_after)));
}

TEST(RateLimiter, AParallelBurstGetsFiveChecksAndOtherAddressesAreNotHeldUp) {
  RateLimiter limiter;
  std::atomic<int> checked{0};
  std::atomic<int> refused{0};
  std::atomic<int> checking_now{0};
  std::atomic<int> most_at_once{0};
  // The first check of the burst lasts until the other address has been let in, however slow the machine.
  std::promise<void> other_let_in;
  const std::shared_future<void> other_done = other_let_in.get_future().share();
  std::atomic<bool> first_taken{false};
  std::vector<std::thread> burst;
  for (int i = 0; i < 40; ++i) {
    burst.emplace_back([&] {
      // An attempt held up by the address's previous one comes back, as the listener brings it back.
      auto attempt = [&] {
        // Only Held is tried again. An Attempt or a refusal with its waiting time ends the loop.
        for (;;) {
          auto a = limiter.begin_attempt("10.0.0.9", RateLimiter::Clock::now());
          if (!std::holds_alternative<RateLimiter::Held>(a)) return a;
          std::this_thread::yield();
        }
      }();
      if (!std::holds_alternative<RateLimiter::Attempt>(attempt)) {
        ++refused;
        return;
      }
      const int now = ++checking_now;
      // Records the highest number of simultaneous checks. A failed exchange reloads `seen`, so
      // the loop ends once this thread has stored its value or another has stored one at least as
      // high.
      for (int seen = most_at_once; now > seen && !most_at_once.compare_exchange_weak(seen, now);) {
      }
      // exchange lets exactly one thread take the long wait, and the 30 s bound keeps the test
      // from hanging if the other address never gets in.
      if (!first_taken.exchange(true)) other_done.wait_for(std::chrono::seconds(30));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the slow check of a wrong password
      // The attempt is still held here and ends only when the lambda returns, so the count has
      // dropped before the limiter can let in the next one.
      --checking_now;
      ++checked;
    });
  }
  // While the burst's first check is under way, another address goes straight in.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!first_taken && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  // An EXPECT, because leaving the test early would destroy threads not yet joined and end the
  // whole process.
  EXPECT_TRUE(first_taken) << "no attempt of the burst began";
  // Run on its own thread so that an attempt wrongly held up shows as a time-out below instead of
  // blocking the test.
  auto other = std::async(std::launch::async, [&] { return limiter.begin_attempt("10.0.0.10", RateLimiter::Clock::now()); });
  const bool went_in = other.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  // Must come before the joins, since the burst's first check waits for it.
  other_let_in.set_value();
  EXPECT_TRUE(went_in) << "the other address waited for the burst";
  EXPECT_TRUE(std::holds_alternative<RateLimiter::Attempt>(other.get()));
  for (auto& t : burst) t.join();
  // Of 40 threads, kMaxFailures get a check and fail it; the rest find the address locked out.
  EXPECT_EQ(checked, RateLimiter::kMaxFailures);
  EXPECT_EQ(refused, 40 - RateLimiter::kMaxFailures);
  EXPECT_EQ(most_at_once, 1);
}

}  // namespace
}  // namespace orvanta::daemon::companion
