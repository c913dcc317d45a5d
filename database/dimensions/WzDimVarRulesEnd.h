// Ends a use of the dimension variables' RULE column: removes the HVR_
// macros a file defined to expand the rules its own way. Included where the
// expansion ends (no include guard on purpose).
#undef HVR_None
#undef HVR_Flag
#undef HVR_Range
#undef HVR_URange
#undef HVR_U8Range
#undef HVR_RealRange
#undef HVR_RealRangeTol
#undef HVR_Positive
#undef HVR_NotNegative
#undef HVR_Lineweight
#undef HVR_NullOrInTable
