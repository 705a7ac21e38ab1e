# The build tool of the HL7 definitions accepts well-formed data and refuses, naming the line, data
# that the lookups could not search. Run with -DTOOL=<embed_hl7_definitions> -DWORK=<scratch folder>.

set(segment "segment\t2.5\tPID\tPatient Identification\n")
set(field "field\t2.5\tPID-1\tSI\tO\t1\t4\t0\tSet ID\n")
set(type "type\t2.5\tXPN\tExtended Person Name\n")
set(component "component\t2.5\tXPN.1\tFN\tC\t*\t0\t0\tFamily Name\n")
set(table "table\t0001\tAdministrative Sex\n")
set(code "code\t0001\tF\tFemale\n")
set(valid "# comment\n${segment}${field}${type}${component}${table}${code}")

file(MAKE_DIRECTORY ${WORK})

# Runs the tool on `data`; `expected` is empty when it must accept, else a part of its message.
function(check name data expected)
  file(WRITE ${WORK}/${name}.txt "${data}")
  execute_process(COMMAND ${TOOL} ${WORK}/${name}.txt ${WORK}/${name}.cpp
                  RESULT_VARIABLE status ERROR_VARIABLE error)
  if(expected STREQUAL "")
    if(NOT status EQUAL 0)
      message(SEND_ERROR "${name}: refused: ${error}")
    endif()
  elseif(status EQUAL 0)
    message(SEND_ERROR "${name}: accepted, expected \"${expected}\"")
  else()
    string(FIND "${error}" "${expected}" at)
    if(at EQUAL -1)
      message(SEND_ERROR "${name}: expected \"${expected}\" in: ${error}")
    endif()
  endif()
endfunction()

check(valid "${valid}" "")
check(segments_out_of_order
      "${segment}segment\t2.5\tMSH\tMessage Header\n${table}"
      "txt:2: ID not after the previous ID")
check(repeated_segment "${segment}${segment}${table}" "txt:2: ID not after the previous ID")
check(field_skipped "${segment}field\t2.5\tPID-2\tSI\tO\t1\t4\t0\tSet ID\n${table}"
      "txt:2: expected PID-1, not PID-2")
check(field_of_another_segment "${segment}field\t2.5\tMSH-1\tSI\tO\t1\t4\t0\tX\n${table}"
      "expected PID-1, not MSH-1")
check(component_before_type "${component}${table}" "txt:1: component before its owner")
check(bad_optionality "${segment}field\t2.5\tPID-1\tSI\tX\t1\t4\t0\tSet ID\n${table}"
      "bad optionality")
check(zero_repetitions "${segment}field\t2.5\tPID-1\tSI\tO\t0\t4\t0\tSet ID\n${table}"
      "repetitions 0")
check(too_many_repetitions "${segment}field\t2.5\tPID-1\tSI\tO\t256\t4\t0\tSet ID\n${table}"
      "bad repetitions")
check(table_out_of_range "${segment}field\t2.5\tPID-1\tSI\tO\t1\t4\t10000\tSet ID\n${table}"
      "bad table")
check(missing_column "${segment}field\t2.5\tPID-1\tSI\tO\t1\t4\tSet ID\n${table}"
      "txt:2: expected 9 columns")
check(versions_out_of_order "${segment}segment\t2.4\tPID\tPatient Identification\n${table}"
      "txt:2: version 2.4 not after the previous one")
check(tables_out_of_order "${segment}table\t0002\tMarital Status\n${table}"
      "txt:3: table number not after the previous one")
check(code_outside_table "${segment}${code}${table}" "txt:2: code outside its table")
check(repeated_code "${segment}${table}${code}${code}" "table 1 repeats a code")
check(definitions_after_tables "${table}${segment}" "txt:2: definitions after the tables")
check(unknown_record "${segment}group\t2.5\tPV\tVisit\n${table}" "unknown record")
check(cr_line_end "${segment}${field}\r\n${table}" "CR in line")
check(no_last_line_end "${segment}table\t0001\tAdministrative Sex" "the last line has no line end")
check(no_tables "${segment}${field}" "no versions or no tables")
