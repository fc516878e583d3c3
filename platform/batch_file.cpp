/*
 * Translates the text of a DOS batch file into a shell script in one pass, running nothing itself.
 * batchToShell gives the text to a Translator, which cuts it into lines, picks a case by each
 * line's first word and appends shell commands to script_. Two settings carry over from line to
 * line: whether echo is on, and the last PROMPT text, needed when a later line starts the
 * interactive shell. The functions before the class do the quoting, the prompt conversion and the
 * parameter replacement.
 */
#include "platform/batch_file.h"

#include <cctype>
#include <optional>
#include <vector>

#include "platform/text_case.h"
#include "platform/text_lines.h"

namespace korv {
namespace {

// A single quote cannot stand inside single quotes, so each one closes the string, adds an escaped
// quote and opens it again: it's becomes 'it'\''s'.
std::string singleQuoted(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out.push_back(c);
    }
  }
  return out + "'";
}

// Escapes the four characters handled specially between double quotes and leaves "%" alone, so
// that substituteParameters can still fill in parameters afterwards.
std::string doubleQuoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\' || c == '$' || c == '`') out.push_back('\\');
    out.push_back(c);
  }
  return out + "\"";
}

std::string baseName(std::string_view path) {
  size_t cut = path.find_last_of("\\/:");
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

enum class ShellFamily { bash, sh, other };

ShellFamily familyOf(const std::string& shell) {
  std::string name = baseName(shell);
  if (name == "bash") return ShellFamily::bash;
  for (const char* sh : {"sh", "dash", "ash", "ksh", "mksh", "ksh93", "posh", "yash"}) {
    if (name == sh) return ShellFamily::sh;
  }
  return ShellFamily::other;
}

// A DOS prompt as a shell's PS1. The directory is ${PWD}, expanded when the prompt is shown;
// everything else is literal, escaped so that neither bash nor the sh family expands it.
std::string promptToPs1(std::string_view prompt, ShellFamily family) {
  std::string ps1;
  auto literal = [&](char c) {
    if (c == '\\' || c == '$' || c == '`') ps1.push_back('\\');
    if (c == '!' && family == ShellFamily::bash) ps1.push_back('!');  // "!" is the history number
    ps1.push_back(c);
  };
  for (size_t i = 0; i < prompt.size(); ++i) {
    if (prompt[i] != '$') {
      literal(prompt[i]);
      continue;
    }
    // A "$" at the very end has no code after it and is dropped.
    if (++i == prompt.size()) break;
    switch (std::tolower(static_cast<unsigned char>(prompt[i]))) {
      case 'p': ps1 += "${PWD}"; break;
      case 'g': literal('>'); break;
      case 'l': literal('<'); break;
      case 'b': literal('|'); break;
      case 'q': literal('='); break;
      case '$': literal('$'); break;
      case 'e': ps1.push_back('\x1b'); break;
      // bash reads \n in PS1 as a line break; the other shells get a real newline character.
      case '_': ps1 += family == ShellFamily::bash ? "\\n" : "\n"; break;
      default: break;  // time, date, version, drive, backspace: nothing a shell prompt can use
    }
  }
  return ps1;
}

// The lines of the prompt before its last "$_", as plain text, for a shell we cannot give it to.
std::string promptHeading(std::string_view prompt) {
  std::string text;
  // "Hello$_$p$g" has its last "$_" at index 5, so the heading is "Hello". Without a "$_" it stays
  // empty and comspecLine prints nothing.
  size_t last = std::string_view::npos;
  for (size_t i = 0; i + 1 < prompt.size(); ++i) {
    if (prompt[i] == '$' && prompt[i + 1] == '_') last = i;
  }
  if (last == std::string_view::npos) return text;
  for (size_t i = 0; i < last; ++i) {
    if (prompt[i] != '$') {
      text.push_back(prompt[i]);
      continue;
    }
    char code = static_cast<char>(std::tolower(static_cast<unsigned char>(prompt[++i])));
    if (code == '_') text.push_back('\n');
    if (code == 'g') text.push_back('>');
    if (code == 'l') text.push_back('<');
    if (code == 'b') text.push_back('|');
    if (code == 'q') text.push_back('=');
    if (code == '$') text.push_back('$');
  }
  return text;
}

// %0-%9 and %NAME% as shell parameters, quoted the way the surrounding text needs.
std::string substituteParameters(std::string_view line) {
  std::string out;
  // Which quotes surround the current character. The shell must expand the reference yet keep it
  // one word, so copy %1 '%2' becomes copy "${1}" ''"${2}"''; inside double quotes the bare
  // reference is enough.
  bool inSingle = false, inDouble = false;
  auto parameter = [&](const std::string& name) {
    std::string reference = "${" + name + "}";
    if (inSingle) {
      out += "'\"" + reference + "\"'";
    } else if (inDouble) {
      out += reference;
    } else {
      out += "\"" + reference + "\"";
    }
  };
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    // Copies a backslash and the character after it untouched, so an escaped quote does not switch
    // the quote state, which matters for text from doubleQuoted. Between single quotes the shell
    // takes a backslash literally, hence the exception.
    if (c == '\\' && !inSingle && i + 1 < line.size()) {
      out.push_back(c);
      out.push_back(line[++i]);
      continue;
    }
    if (c == '\'' && !inDouble) inSingle = !inSingle;
    if (c == '"' && !inSingle) inDouble = !inDouble;
    if (c != '%' || i + 1 == line.size()) {
      out.push_back(c);
      continue;
    }
    char next = line[i + 1];
    if (next == '%') {
      out.push_back('%');
      ++i;
    } else if (next >= '0' && next <= '9') {
      parameter(std::string(1, next));
      ++i;
    } else {
      // A name runs to the next "%" and may hold letters, digits and "_". Otherwise this "%" is
      // copied as it is and scanning goes on right after it, so the next "%" can still start a
      // parameter.
      size_t end = line.find('%', i + 1);
      std::string_view name = end == std::string_view::npos ? std::string_view() : line.substr(i + 1, end - i - 1);
      bool valid = !name.empty();
      for (char n : name) valid = valid && (std::isalnum(static_cast<unsigned char>(n)) || n == '_');
      if (valid) {
        parameter(std::string(name));
        i = end;
      } else {
        out.push_back(c);
      }
    }
  }
  return out;
}

bool isDriveLine(std::string_view line) {
  line = trim(line);
  return line.size() == 2 && std::isalpha(static_cast<unsigned char>(line[0])) && line[1] == ':';
}

// The command word of a line: up to a blank, or for CD and CHDIR also up to "\" or ".".
std::string commandWord(std::string_view line) {
  size_t end = line.find_first_of(" \t");
  std::string word = upper(line.substr(0, end));
  // line() uses the length of the result to find the arguments: "CD\DOS" gives CD and leaves
  // "\DOS", "CD.." leaves "..", but CDPLAY stays one word.
  for (const char* cd : {"CHDIR", "CD"}) {
    std::string_view w(word);
    if (w.size() > std::string_view(cd).size() && w.substr(0, std::string_view(cd).size()) == cd &&
        (w[std::string_view(cd).size()] == '\\' || w[std::string_view(cd).size()] == '.')) {
      return cd;
    }
  }
  return word;
}

std::vector<std::string_view> batchLines(std::string_view text) {
  size_t eof = text.find('\x1a');  // DOS editors end a file with Ctrl-Z
  return lineViews(eof == std::string_view::npos ? text : text.substr(0, eof));
}

class Translator {
 public:
  explicit Translator(const BatchContext& context) : context_(context) {}

  std::string run(std::string_view text) {
    for (std::string_view raw : batchLines(text)) line(raw);
    return script_;
  }

 private:
  void line(std::string_view raw) {
    std::string_view l = trim(raw);
    bool quiet = false;
    if (!l.empty() && l[0] == '@') {
      quiet = true;
      l = trim(l.substr(1));
    }
    if (l.empty()) return;
    // Shows the line before its parameters are filled in, single-quoted so that the shell expands
    // nothing in it. A leading "@" silences its own line and leaves echo_ as it was.
    if (echo_ && !quiet) emit("printf '%s\\n' " + singleQuoted(l));
    if (l[0] == ':') return;  // a label, or "::" as a comment
    std::string word = commandWord(l);
    std::string_view rest = trim(l.substr(std::min(l.size(), word.size())));
    if (word == "REM") return;
    // "ECHO.text" has no blank after the command and arrives as one word. Cutting four characters
    // leaves the separator, a "." or a blank, at the front for echoLine to test.
    if (word == "ECHO" || word.rfind("ECHO.", 0) == 0) return echoLine(l.substr(4));
    if (word == "PROMPT") return promptLine(rest);
    if (word == "CD" || word == "CHDIR") return cdLine(rest);
    if (word == "EXIT") return emit(rest.empty() ? std::string("exit") : "exit " + substituteParameters(rest));
    if (isDriveLine(l)) return;
    if (startsComspec(word)) return comspecLine(rest);
    emit(substituteParameters(l));
  }

  void echoLine(std::string_view after) {
    std::string_view arg = trim(after);
    // With no text the line asks for the state, answered from echo_ as it stands at this point of
    // the translation. A leading "." rules this out, so "ECHO." prints an empty line.
    if (after.empty() || (after[0] != '.' && arg.empty())) {
      return emit(echo_ ? "echo 'ECHO is on'" : "echo 'ECHO is off'");
    }
    if (after[0] != '.' && equalsNoCase(arg, "OFF")) {
      echo_ = false;
      return;
    }
    if (after[0] != '.' && equalsNoCase(arg, "ON")) {
      echo_ = true;
      return;
    }
    // The text as written, parameters filled in, and DOS's "> file" or ">> file" after it.
    std::string_view text = after.substr(1);
    std::string redirect;
    size_t arrow = text.find('>');
    if (arrow != std::string_view::npos) {
      bool append = arrow + 1 < text.size() && text[arrow + 1] == '>';
      std::string_view target = trim(text.substr(arrow + (append ? 2 : 1)));
      std::string host = path(target);
      redirect = (append ? " >> " : " > ") + singleQuoted(host);
      text = text.substr(0, arrow);
    }
    // Quoting comes first and substitution second: the other way round, the "$" of an inserted
    // "${1}" would be escaped and printed instead of expanded.
    emit("printf '%s\\n' " + substituteParameters(doubleQuoted(text)) + redirect);
  }

  void promptLine(std::string_view text) {
    // Kept in its DOS form, since the conversion depends on the family of the shell started later.
    prompt_ = std::string(text);
    emit("PROMPT=" + singleQuoted(text) + "; export PROMPT");
  }

  void cdLine(std::string_view path) {
    if (path.empty()) return emit("pwd");
    emit("cd -- " + singleQuoted(this->path(path)));
  }

  bool startsComspec(const std::string& word) const {
    std::string name = baseName(word);
    return (!context_.comspec.empty() && word == upper(context_.comspec)) || name == "COMMAND.COM" ||
           name == "COMMAND";
  }

  void comspecLine(std::string_view arguments) {
    // "COMSPEC /C command" runs one command; anything else is the interactive shell.
    if (arguments.size() >= 2 && arguments[0] == '/' && std::toupper(static_cast<unsigned char>(arguments[1])) == 'C') {
      return emit(substituteParameters(trim(arguments.substr(2))));
    }
    std::string shell = singleQuoted(context_.shell.empty() ? "/bin/sh" : context_.shell);
    if (!prompt_) return emit(shell + " -i");
    ShellFamily family = familyOf(context_.shell.empty() ? "/bin/sh" : context_.shell);
    std::string ps1 = singleQuoted(promptToPs1(*prompt_, family));
    switch (family) {
      // The quoted delimiter keeps /bin/sh from expanding the here-document, so ${PWD} reaches
      // bash's PS1 unexpanded and follows each change of directory. ~/.bashrc comes first, or it
      // could overwrite this PS1. KORV_BASHRC must stand alone on its line, which the newline
      // added by emit ensures.
      case ShellFamily::bash:
        // The start-up file comes on descriptor 3 and closes it, so nothing the user runs inherits it.
        emit(shell + " --rcfile /dev/fd/3 -i 3<<'KORV_BASHRC'\n"
                     "[ -f ~/.bashrc ] && . ~/.bashrc\n"
                     "PS1=" + ps1 + "\n"
                     "exec 3<&-\n"
                     "KORV_BASHRC");
        return;
      case ShellFamily::sh:
        // An assignment in front of a command goes into the environment of that command, so the
        // script's own PS1 is not changed.
        return emit("PS1=" + ps1 + " " + shell + " -i");
      case ShellFamily::other: {
        std::string heading = promptHeading(*prompt_);
        if (!heading.empty()) emit("printf '%s\\n' " + doubleQuoted(heading));
        return emit("PS1=" + ps1 + " " + shell + " -i");
      }
    }
  }

  // A DOS path for the shell. A relative one stays relative: after a CD it means a place under the
  // batch's new directory, which the machine's resolver does not know.
  std::string path(std::string_view dos) const {
    // Absolute means a colon in second place or a leading slash of either kind. Other paths, and
    // all paths when hostPath is unset, just have their backslashes turned: ..\GAMES becomes
    // ../GAMES.
    bool absolute = (dos.size() >= 2 && dos[1] == ':') || (!dos.empty() && (dos[0] == '\\' || dos[0] == '/'));
    if (absolute && context_.hostPath) return context_.hostPath(dos);
    std::string host(dos);
    for (char& c : host) c = c == '\\' ? '/' : c;
    return host;
  }

  void emit(const std::string& command) {
    script_ += command;
    script_ += '\n';
  }

  const BatchContext& context_;
  std::string script_;
  bool echo_ = true;
  // Unset until the first PROMPT line; while it is, comspecLine starts the shell without touching
  // its prompt.
  std::optional<std::string> prompt_;
};

}  // namespace

std::string batchToShell(std::string_view batchText, const BatchContext& context) {
  return Translator(context).run(batchText);
}

}  // namespace korv
