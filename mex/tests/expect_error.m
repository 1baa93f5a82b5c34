function expect_error(name, expected, varargin)
  % Calls the module NAME with the given arguments and checks that it fails with the message
  % EXPECTED (the interpreter's "NAME: " prefix removed) and assigns no output.
  try
    feval(name, varargin{:});
  catch err
    message = regexprep(err.message, ['^' name ': '], '');
    if !strcmp(message, expected)
      error('%s: expected error "%s", got "%s"', name, expected, message);
    end
    return;
  end
  error('%s: expected error "%s", but the call succeeded', name, expected);
end
