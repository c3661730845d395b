#include "urlpattern/constructor_string_parser.hpp"

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/expected.hpp"
#include "urlpattern/init.hpp"
#include "urlpattern/pattern_error.hpp"
#include "urlpattern/tokenizer.hpp"

namespace urlpattern {
namespace {

// init and authority only look ahead: they end in a rewind and own no text. The others, apart from
// done, each fill one field of the Init.
enum class State {
  init,
  protocol,
  authority,
  username,
  password,
  hostname,
  port,
  pathname,
  search,
  hash,
  done
};

class ConstructorStringParser {
 public:
  ConstructorStringParser(std::string_view input, const SpecialSchemeCheck& check)
      : input_(input), check_(check) {}

  Result<Init> run() {
    // The lenient policy never fails.
    tokens_ = std::move(*tokenize(input_, TokenizePolicy::lenient));
    while (index_ < tokens_.size()) {
      // change_state and the rewinds set this to 0, because they have already put index_ on the
      // next token to read; adding 1 would skip it.
      increment_ = 1;
      if (tokens_[index_].type == TokenType::end) {
        if (state_ == State::init) {
          // No protocol terminator: a relative pattern, starting with a
          // pathname, a search or a hash.
          rewind();
          // The walk starts again at token 0. "?q" gives the search "q", while "/a" keeps its
          // slash because a skip of 0 drops nothing.
          if (is_hash_prefix()) {
            change_state(State::hash, 1);
          } else if (is_search_prefix()) {
            change_state(State::search, 1);
          } else {
            change_state(State::pathname, 0);
          }
          index_ += increment_;
          continue;
        }
        if (state_ == State::authority) {
          // No "@" was found: there is no username or password.
          rewind_and_set_state(State::hostname);
          index_ += increment_;
          continue;
        }
        change_state(State::done, 0);
        break;
      }
      // Component boundaries never fall inside "{...}".
      if (is_group_open()) {
        ++group_depth_;
        index_ += increment_;
        continue;
      }
      // A closing token goes on to the switch with the depth already lowered, while other tokens
      // inside a group are passed over here.
      if (group_depth_ > 0) {
        if (is_group_close()) {
          --group_depth_;
        } else {
          index_ += increment_;
          continue;
        }
      }
      switch (state_) {
        case State::init:
          if (is_non_special_pattern_char(index_, ":")) rewind_and_set_state(State::protocol);
          break;
        case State::protocol:
          if (is_non_special_pattern_char(index_, ":")) {
            auto special = check_(make_component_string());
            if (!special) return support::unexpected(special.error());
            protocol_matches_special_scheme_ = *special;
            State next = State::pathname;
            // Tokens to drop: 1 for the ":" alone, 3 for "://". A special scheme leads to the
            // authority even without the slashes.
            std::size_t skip = 1;
            if (next_is_authority_slashes()) {
              next = State::authority;
              skip = 3;
            } else if (protocol_matches_special_scheme_) {
              next = State::authority;
            }
            change_state(next, skip);
          }
          break;
        // Looks for "@" before the first "/", search or hash. If it is found, the text is read
        // again from a username; otherwise it is read again as a hostname.
        case State::authority:
          if (is_non_special_pattern_char(index_, "@")) {
            rewind_and_set_state(State::username);
          } else if (is_non_special_pattern_char(index_, "/") || is_search_prefix() ||
                     is_hash_prefix()) {
            rewind_and_set_state(State::hostname);
          }
          break;
        case State::username:
          if (is_non_special_pattern_char(index_, ":")) {
            change_state(State::password, 1);
          } else if (is_non_special_pattern_char(index_, "@")) {
            change_state(State::hostname, 1);
          }
          break;
        case State::password:
          if (is_non_special_pattern_char(index_, "@")) change_state(State::hostname, 1);
          break;
        case State::hostname:
          // A ":" inside "[...]" is part of the address, so only one at depth 0 starts the port.
          if (is_non_special_pattern_char(index_, "[")) {
            ++ipv6_bracket_depth_;
          } else if (is_non_special_pattern_char(index_, "]")) {
            --ipv6_bracket_depth_;
          } else if (is_non_special_pattern_char(index_, ":") && ipv6_bracket_depth_ == 0) {
            change_state(State::port, 1);
          } else if (is_non_special_pattern_char(index_, "/")) {
            // Skip 0 leaves the "/" in the pathname; the 1 used for search and hash drops their
            // prefix.
            change_state(State::pathname, 0);
          } else if (is_search_prefix()) {
            change_state(State::search, 1);
          } else if (is_hash_prefix()) {
            change_state(State::hash, 1);
          }
          break;
        case State::port:
          if (is_non_special_pattern_char(index_, "/")) {
            change_state(State::pathname, 0);
          } else if (is_search_prefix()) {
            change_state(State::search, 1);
          } else if (is_hash_prefix()) {
            change_state(State::hash, 1);
          }
          break;
        case State::pathname:
          if (is_search_prefix()) {
            change_state(State::search, 1);
          } else if (is_hash_prefix()) {
            change_state(State::hash, 1);
          }
          break;
        case State::search:
          if (is_hash_prefix()) change_state(State::hash, 1);
          break;
        case State::hash:
        case State::done:
          break;
      }
      index_ += increment_;
    }
    // A hostname without a port means the default port, not any port.
    if (result_.hostname && !result_.port) result_.port = "";
    return std::move(result_);
  }

 private:
  // Null for init, authority and done, so change_state stores nothing when it leaves them.
  std::optional<std::string>* slot(State s) {
    switch (s) {
      case State::protocol:
        return &result_.protocol;
      case State::username:
        return &result_.username;
      case State::password:
        return &result_.password;
      case State::hostname:
        return &result_.hostname;
      case State::port:
        return &result_.port;
      case State::pathname:
        return &result_.pathname;
      case State::search:
        return &result_.search;
      case State::hash:
        return &result_.hash;
      default:
        return nullptr;
    }
  }

  static bool in(State s, std::initializer_list<State> set) {
    for (State x : set) {
      if (x == s) return true;
    }
    return false;
  }

  // Leaving a state stores its component; components that the string skips
  // over get their implied values (an empty hostname, "/" or "" as pathname,
  // an empty search).
  void change_state(State new_state, std::size_t skip) {
    // Must come before index_ moves, since the text is cut at the current token. The implied
    // values below never overwrite a field that is already set.
    if (auto* s = slot(state_)) *s = make_component_string();
    if (state_ != State::init && new_state != State::done) {
      using enum State;
      if (in(state_, {protocol, authority, username, password}) &&
          in(new_state, {port, pathname, search, hash}) && !result_.hostname) {
        result_.hostname = "";
      }
      if (in(state_, {protocol, authority, username, password, hostname, port}) &&
          in(new_state, {search, hash}) && !result_.pathname) {
        result_.pathname = protocol_matches_special_scheme_ ? "/" : "";
      }
      if (in(state_, {protocol, authority, username, password, hostname, port, pathname}) &&
          new_state == hash && !result_.search) {
        result_.search = "";
      }
    }
    state_ = new_state;
    index_ += skip;
    component_start_ = index_;
    increment_ = 0;
  }

  void rewind() {
    index_ = component_start_;
    increment_ = 0;
  }
  void rewind_and_set_state(State s) {
    rewind();
    state_ = s;
  }

  // Lookahead such as index_ + 2 may run past the end and then sees the last token. tokens_ must
  // not be empty.
  const Token& safe_token(std::size_t index) const {
    return index < tokens_.size() ? tokens_[index] : tokens_.back();
  }

  bool is_non_special_pattern_char(std::size_t index, std::string_view value) const {
    const Token& t = safe_token(index);
    if (t.value != value) return false;
    return t.type == TokenType::char_ || t.type == TokenType::escaped_char ||
           t.type == TokenType::invalid_char;
  }

  bool next_is_authority_slashes() const {
    return is_non_special_pattern_char(index_ + 1, "/") &&
           is_non_special_pattern_char(index_ + 2, "/");
  }

  // "?" also starts a search when it cannot be a modifier, i.e. when it does
  // not follow a group.
  bool is_search_prefix() const {
    if (is_non_special_pattern_char(index_, "?")) return true;
    if (safe_token(index_).value != "?") return false;
    if (index_ == 0) return true;
    // In "/:id?" the token before "?" is a name, so the "?" is a modifier and the pathname goes
    // on; in "/a?q" it starts the search.
    const TokenType previous = safe_token(index_ - 1).type;
    return previous != TokenType::name && previous != TokenType::regexp &&
           previous != TokenType::close && previous != TokenType::asterisk;
  }

  bool is_hash_prefix() const { return is_non_special_pattern_char(index_, "#"); }
  bool is_group_open() const { return tokens_[index_].type == TokenType::open; }
  bool is_group_close() const { return tokens_[index_].type == TokenType::close; }

  // Token indexes are offsets into input_, so the pattern text is copied raw, with its braces and
  // escapes. The token at index_ is left out, which keeps delimiters out of the component before
  // them.
  std::string make_component_string() const {
    const std::size_t end = tokens_[index_].index;
    const std::size_t start = safe_token(component_start_).index;
    return std::string(input_.substr(start, end - start));
  }

  // This view and check_ are both borrowed and must stay valid until run returns.
  std::string_view input_;
  const SpecialSchemeCheck& check_;
  std::vector<Token> tokens_;
  Init result_;
  std::size_t component_start_ = 0;
  std::size_t index_ = 0;
  std::size_t increment_ = 1;
  std::size_t group_depth_ = 0;
  long ipv6_bracket_depth_ = 0;  // may go below zero on a stray "]"
  bool protocol_matches_special_scheme_ = false;
  State state_ = State::init;
};

}  // namespace

Result<Init> parse_constructor_string(std::string_view input,
                                      const SpecialSchemeCheck& protocol_matches_special_scheme) {
  return ConstructorStringParser(input, protocol_matches_special_scheme).run();
}

}  // namespace urlpattern
