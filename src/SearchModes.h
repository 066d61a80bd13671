#pragma once

// The two pieces of state the main menu holds in its radio items ("Вид" and "Сортировка").
enum class ViewMode { Apartments, Enterprises };
enum class SortOrder { ByNumber, BySurname, ByAddress };
