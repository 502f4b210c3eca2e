// A small reader of "verb --option value ... operand" command lines.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace thassarin::tools {

// Options are "--name value" pairs; a name listed as repeatable may come more
// than once. Everything else is an operand, in order. Throws
// std::invalid_argument for an unknown option or one without its value.
class Arguments {
 public:
  Arguments(const std::vector<std::string>& words, const std::set<std::string>& options,
            const std::set<std::string>& repeatable = {});

  std::optional<std::string> option(const std::string& name) const;
  std::string required(const std::string& name) const;
  std::vector<std::string> all(const std::string& name) const;
  const std::vector<std::string>& operands() const { return operands_; }

 private:
  std::map<std::string, std::vector<std::string>> values_;
  std::vector<std::string> operands_;
};

}  // namespace thassarin::tools
