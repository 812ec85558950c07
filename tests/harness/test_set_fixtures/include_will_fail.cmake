add_test(included_will_fail bash -c true)
set_tests_properties(included_will_fail PROPERTIES WILL_FAIL TRUE)
