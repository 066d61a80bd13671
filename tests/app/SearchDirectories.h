#pragma once

#include "TestDirectory.h"

#include <memory>
#include <vector>

namespace apptest {

// The small directories the main window's tests search. Subscribers and enterprises on a street
// that ulica lacks, I written as the Latin letter and as the Cyrillic one, and every tel with a
// deleted row that is never found; VECH two wide, so that it holds the -1 of a subscriber the
// window must show as it is.

// Three streets (none with key 0) and eight subscribers.
std::vector<kvtest::StreetRow> standardStreets();
std::vector<kvtest::SubscriberRow> standardSubscribers();
// Six phones of five enterprises: one named with the Cyrillic І, one with the Latin I, one on a
// street that ulica lacks.
std::vector<kvtest::EnterpriseRow> standardEnterprises();

// The four tables of these rows, and a one-region kod_vrm.
std::unique_ptr<kvtest::TestDirectory>
directory(const std::vector<kvtest::StreetRow>& streets,
          const std::vector<kvtest::SubscriberRow>& subscribers,
          const std::vector<kvtest::EnterpriseRow>& enterprises = standardEnterprises());
std::unique_ptr<kvtest::TestDirectory> standardDirectory();
// The same with a street of key 0, which the reset and the entry rule select, and one subscriber
// on it.
std::unique_ptr<kvtest::TestDirectory> directoryWithStreetZero();

} // namespace apptest
