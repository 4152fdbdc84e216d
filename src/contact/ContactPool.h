#pragma once

#include <memory>

class Contact;

// New, empty contacts for the rows of a grid, made side by side in large blocks. A grid of
// 100,000 rows makes as many contacts on its first export; one heap allocation apiece would
// touch that many fresh pages one at a time, a large share of the export. A block goes when
// the last contact made in it goes.
namespace ContactPool
{

std::shared_ptr<Contact> make();

} // namespace ContactPool
