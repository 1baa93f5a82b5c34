function expect_class(label, value, expected)
  % Checks the class of VALUE.
  if !strcmp(class(value), expected)
    error('%s: class %s, expected %s', label, class(value), expected);
  end
end
